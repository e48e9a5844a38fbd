#include "mutf8.h"

#include <cstdint>
#include <new>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one well-formed sequence of up to three bytes at in[0..n) in the
// encoding both forms share, surrogates included. Gives its length, or 0 when
// the bytes there are not such a sequence.
std::size_t DecodeShared(const unsigned char* in, std::size_t n, char32_t* cp)
{
    const unsigned char b0 = in[0];
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    if (b0 >= 0xC0 && b0 < 0xE0) {
        if (n < 2 || !IsContinuation(in[1]))
            return 0;
        *cp = (char32_t(b0 & 0x1F) << 6) | (in[1] & 0x3F);
        // C0 80 is modified UTF-8's U+0000; other overlong forms are malformed.
        return (*cp >= 0x80 || (b0 == 0xC0 && in[1] == 0x80)) ? 2 : 0;
    }
    if (b0 >= 0xE0 && b0 < 0xF0) {
        if (n < 3 || !IsContinuation(in[1]) || !IsContinuation(in[2]))
            return 0;
        *cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(in[1] & 0x3F) << 6) | (in[2] & 0x3F);
        return *cp >= 0x800 ? 3 : 0;
    }
    return 0;
}

bool IsHighSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
bool IsLowSurrogate(char32_t cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }
bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// Decodes one well-formed standard UTF-8 sequence at in[0..n). Gives its
// length, or 0 when the bytes there are not such a sequence.
std::size_t DecodeStandard(const unsigned char* in, std::size_t n, char32_t* cp)
{
    const unsigned char b0 = in[0];
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (n >= 4 && IsContinuation(in[1]) && IsContinuation(in[2]) && IsContinuation(in[3])) {
            const char32_t v = (char32_t(b0 & 0x07) << 18) | (char32_t(in[1] & 0x3F) << 12)
                | (char32_t(in[2] & 0x3F) << 6) | (in[3] & 0x3F);
            if (v >= 0x10000 && v <= 0x10FFFF) {
                *cp = v;
                return 4;
            }
        }
        return 0;
    }
    char32_t v;
    const std::size_t shared = DecodeShared(in, n, &v);
    // Standard UTF-8 has no surrogates and no two-byte U+0000.
    if (shared == 0 || IsSurrogate(v) || (shared == 2 && v == 0))
        return 0;
    *cp = v;
    return shared;
}

// Appends the standard UTF-8 form of `cp` through `put`.
template <typename Put>
void EncodeUtf8(char32_t cp, Put&& put)
{
    if (cp < 0x80) {
        put(char(cp));
    } else if (cp < 0x800) {
        put(char(0xC0 | (cp >> 6)));
        put(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        put(char(0xE0 | (cp >> 12)));
        put(char(0x80 | ((cp >> 6) & 0x3F)));
        put(char(0x80 | (cp & 0x3F)));
    } else {
        put(char(0xF0 | (cp >> 18)));
        put(char(0x80 | ((cp >> 12) & 0x3F)));
        put(char(0x80 | ((cp >> 6) & 0x3F)));
        put(char(0x80 | (cp & 0x3F)));
    }
}

// Walks modified UTF-8 and hands each character, as standard UTF-8 bytes, to `put`.
template <typename Put>
void DecodeModified(const unsigned char* in, std::size_t n, Put&& put)
{
    std::size_t i = 0;
    while (i < n) {
        if (in[i] < 0x80) {
            put(char(in[i++]));
            continue;
        }
        char32_t cp;
        const std::size_t len = DecodeShared(in + i, n - i, &cp);
        if (len == 0) {
            EncodeUtf8(kReplacement, put);
            ++i;
            continue;
        }
        i += len;
        if (IsHighSurrogate(cp)) {
            char32_t low;
            if (i < n && DecodeShared(in + i, n - i, &low) == 3 && IsLowSurrogate(low)) {
                i += 3;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
                cp = kReplacement;
            }
        } else if (IsSurrogate(cp)) {
            cp = kReplacement;
        }
        EncodeUtf8(cp, put);
    }
}

} // namespace

std::string Utf8ToModifiedUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() + 8);
    auto put = [&out](char c) { out.push_back(c); };
    auto putUnit = [&](char32_t unit) {
        if (unit == 0) {
            put(char(0xC0));
            put(char(0x80));
        } else {
            EncodeUtf8(unit, put);
        }
    };

    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        char32_t cp;
        std::size_t len = DecodeStandard(in + i, n - i, &cp);
        if (len == 0) {
            cp = kReplacement;
            len = 1;
        }
        i += len;
        if (cp >= 0x10000) {
            putUnit(0xD800 + ((cp - 0x10000) >> 10));
            putUnit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            putUnit(cp);
        }
    }
    return out;
}

bool IsUtf8(std::string_view bytes)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    char32_t cp;
    for (std::size_t i = 0, len; i < bytes.size(); i += len) {
        len = DecodeStandard(in + i, bytes.size() - i, &cp);
        if (len == 0)
            return false;
    }
    return true;
}

char* ModifiedUtf8ToUtf8(const char* in, std::size_t n, std::size_t* length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);

    // Measure first, so that a large text is copied once into a buffer of its exact size.
    std::size_t size = 0;
    DecodeModified(bytes, n, [&size](char) { ++size; });

    char* out = new (std::nothrow) char[size + 1];
    if (out == nullptr)
        return nullptr;
    char* cursor = out;
    DecodeModified(bytes, n, [&cursor](char c) { *cursor++ = c; });
    *cursor = '\0';
    *length = size;
    return out;
}
