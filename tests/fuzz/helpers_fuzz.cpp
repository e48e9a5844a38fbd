// libFuzzer target for the engine's pure helpers: the modified UTF-8 codec and
// the file URL composition. Every input goes through all three, and each
// result is held against properties that a separate, plain implementation
// here checks. Built and run by scripts/fuzz.sh, never by the tests.
#include "gate/fileurl.h"
#include "mutf8.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// Strict UTF-8: shortest forms only, no surrogates, nothing beyond U+10FFFF.
bool IsWellFormedUtf8(std::string_view s, bool allowNul)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        std::size_t len;
        std::uint32_t cp;
        if (b < 0x80) {
            if (b == 0 && !allowNul)
                return false;
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (n - i < len)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        static const std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// What JNI's GetStringUTFChars gives: shortest forms of up to three bytes,
// U+0000 as C0 80, characters beyond the BMP as a high and a low surrogate.
bool IsValidModifiedUtf8(std::string_view s, bool allowRawNul)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    auto three = [&](std::size_t i, std::uint32_t* cp) {
        if (n - i < 3 || (p[i] & 0xF0) != 0xE0 || (p[i + 1] & 0xC0) != 0x80
            || (p[i + 2] & 0xC0) != 0x80)
            return false;
        *cp = (std::uint32_t(p[i] & 0x0F) << 12) | (std::uint32_t(p[i + 1] & 0x3F) << 6)
            | (p[i + 2] & 0x3F);
        return *cp >= 0x800;
    };
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        std::uint32_t cp;
        if (b < 0x80) {
            if (b == 0 && !allowRawNul)
                return false;
            i += 1;
        } else if (b == 0xC0 && n - i >= 2 && p[i + 1] == 0x80) {
            i += 2;
        } else if (b >= 0xC2 && b < 0xE0 && n - i >= 2 && (p[i + 1] & 0xC0) == 0x80) {
            i += 2;
        } else if (three(i, &cp)) {
            if (cp >= 0xDC00 && cp <= 0xDFFF)
                return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                std::uint32_t low;
                if (!three(i + 3, &low) || low < 0xDC00 || low > 0xDFFF)
                    return false;
                i += 3;
            }
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// What JNI's NewStringUTF takes: no NUL byte and no four-byte form.
bool IsNulFreeWithoutFourByteForms(std::string_view s)
{
    for (unsigned char b : s)
        if (b == 0 || b >= 0xF0)
            return false;
    return true;
}

std::string ToStandard(std::string_view modified)
{
    std::size_t length = 0;
    const std::unique_ptr<char[]> out(ModifiedUtf8ToUtf8(modified.data(), modified.size(), &length));
    Check(out != nullptr, "ModifiedUtf8ToUtf8 gave null");
    Check(out[length] == '\0', "ModifiedUtf8ToUtf8 left no NUL after the text");
    return std::string(out.get(), length);
}

void FuzzCodec(std::string_view input)
{
    // Standard to modified: always something JNI can take; back again, the
    // same text whenever the input was well-formed.
    const std::string modified = Utf8ToModifiedUtf8(input);
    Check(IsNulFreeWithoutFourByteForms(modified), "modified form holds a NUL or a four-byte form");
    const std::string back = ToStandard(modified);
    Check(IsWellFormedUtf8(back, /*allowNul=*/true), "round trip is not well-formed UTF-8");
    if (IsWellFormedUtf8(input, /*allowNul=*/true))
        Check(back == input, "well-formed UTF-8 did not survive the round trip");

    // Modified to standard, from any bytes: well-formed, and stable from there on.
    const std::string standard = ToStandard(input);
    Check(IsWellFormedUtf8(standard, /*allowNul=*/true), "decoded text is not well-formed UTF-8");
    Check(ToStandard(Utf8ToModifiedUtf8(standard)) == standard, "decoded text is not stable");
    // What the VM can give comes back unchanged; anything else is marked.
    if (IsValidModifiedUtf8(input, /*allowRawNul=*/false))
        Check(Utf8ToModifiedUtf8(standard) == input, "modified UTF-8 did not survive the round trip");
    if (!IsValidModifiedUtf8(input, /*allowRawNul=*/true))
        Check(standard.find("\xEF\xBF\xBD") != std::string::npos, "malformed input left no U+FFFD");
}

void FuzzFileUrl(std::string_view input)
{
    if (input.empty())
        return;
    // The first byte chooses the buffer's size, so that the edges get hit; the
    // buffer is its own allocation, so that a write past it is caught.
    const std::size_t size = static_cast<unsigned char>(input[0]) * 5u;
    const std::string path(input.substr(1, input.substr(1).find('\0')));
    const std::unique_ptr<char[]> out(new char[size == 0 ? 1 : size]);
    const int length = ComposeFileUrl(path.c_str(), size == 0 ? nullptr : out.get(), size);
    if (length < 0)
        return;
    Check(std::size_t(length) < size, "URL longer than its buffer");
    Check(std::strlen(out.get()) == std::size_t(length), "length does not match the URL");
    const std::string url(out.get(), length);
    Check(url.rfind("file:///", 0) == 0, "URL does not start with file:///");

    // Undoing the escapes gives the path back, and nothing is left that would
    // end the path early.
    std::string decoded;
    for (std::size_t i = 8; i < url.size(); ++i) {
        Check(url[i] != '#' && url[i] != '?', "fragment or query left in the URL");
        if (url[i] == '%') {
            Check(i + 2 < url.size(), "cut-off escape");
            decoded += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += url[i];
        }
    }
    Check(decoded == path, "the URL names another path");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    FuzzCodec(input);
    FuzzFileUrl(input);
    return 0;
}
