/*
 * Turns a name's raw bytes into one line of text without control characters. QuoteName scans the
 * bytes once, copying printable ones and escaping the rest; in UTF-8 mode, Utf8Sequence decides
 * which bytes from 0x80 up form a character. QuotedName picks the mode from the locale.
 */
#include "quotedname.h"

#include <cstdint>

namespace {

void AppendOctal(std::string& out, unsigned char byte)
{
    // Three digits every time, so a digit that follows can't join the escape: 0x1B gives \033.
    out += '\\';
    out += char('0' + (byte >> 6));
    out += char('0' + (byte >> 3 & 7));
    out += char('0' + (byte & 7));
}

// The length of the well-formed UTF-8 sequence at `at` (no overlong form,
// no surrogate, nothing past U+10FFFF) and its code point, or 0.
std::size_t Utf8Sequence(const std::string& bytes, std::size_t at, char32_t* point)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (byte(at + i) & 0x3F);
    }
    // E0 80 AF decodes to 0x2F, below the least value of 0x800 for three bytes, so it is refused
    // as overlong.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *point = value;
    return length;
}

// Characters that change how the terminal shows what follows them.
bool IsHidden(char32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028
        || c == 0x2029;
}

} // namespace

std::string QuoteName(const std::string& bytes, bool utf8)
{
    // The two strings run in parallel: a tab is at index 2 in both, so it comes out as \t.
    static const char kNamed[] = "\a\b\t\n\v\f\r";
    static const char kLetters[] = "abtnvfr";
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte != 0 && std::char_traits<char>::find(kNamed, 7, char(byte)) != nullptr) {
            out += '\\';
            out += kLetters[std::char_traits<char>::find(kNamed, 7, char(byte)) - kNamed];
        } else if (byte < 0x20 || byte == 0x7F) {
            AppendOctal(out, byte);
        } else if (byte < 0x80) {
            out += char(byte);
        } else {
            char32_t point = 0;
            const std::size_t length = utf8 ? Utf8Sequence(bytes, at, &point) : 0;
            // Only this byte is escaped and the scan resumes at the next, so a broken sequence
            // doesn't swallow valid text after it.
            if (length == 0) {
                AppendOctal(out, byte);
            } else {
                for (std::size_t i = 0; i < length; ++i) {
                    // Every byte of a hidden character is escaped: U+202E comes out as
                    // \342\200\256.
                    if (IsHidden(point))
                        AppendOctal(out, static_cast<unsigned char>(bytes[at + i]));
                    else
                        out += bytes[at + i];
                }
                at += length;
                continue;
            }
        }
        ++at;
    }
    return out;
}

wxString QuotedName(const std::string& bytes)
{
    // Both modes give well-formed UTF-8, plain ASCII when the locale is not UTF-8, so the
    // conversion can't fail.
    return wxString::FromUTF8(QuoteName(bytes, LocaleSpeaksUtf8()));
}
