/*
 * Turns UTF-8 bytes into text a view can lay out quickly, adding line breaks where a line, an
 * unbroken run or a pile of combining marks is too long. The bytes are decoded, then scanned; text
 * within the limits goes back as decoded, and only other text is rebuilt character by character.
 * The scan and the rebuild test the same three limits, so a change to one needs the same change in
 * the other.
 */
#include "viewtext.h"

#include "unicodeclass.h"

#include <cstring>
#include <string>

namespace {

wxString Decode(const char* utf8, std::size_t length)
{
    // In UTF-8 a zero byte can only be U+0000 itself, so replacing it byte by byte cannot damage a
    // longer character.
    if (std::memchr(utf8, '\0', length) == nullptr)
        return wxString::FromUTF8(utf8, length);

    static const char kSymbolForNull[] = "\xE2\x90\x80";
    std::string text;
    text.reserve(length + 16);
    for (std::size_t i = 0; i < length; ++i) {
        if (utf8[i] == '\0')
            text += kSymbolForNull;
        else
            text += utf8[i];
    }
    return wxString::FromUTF8(text.data(), text.size());
}

// Where strings are UTF-16 (Windows), a character beyond the Basic
// Multilingual Plane is two units, and no break may come between them.
bool IsTrailingSurrogate(wxUniChar c)
{
    return c.GetValue() >= 0xDC00 && c.GetValue() <= 0xDFFF;
}

// Whether some line, word or run of marks is too long for the view.
bool NeedsBreaks(const wxString& text)
{
    std::size_t line = 0;
    std::size_t word = 0;
    std::size_t marks = 0;
    for (const wxUniChar c : text) {
        if (c == '\n') {
            line = word = marks = 0;
            continue;
        }
        if (IsTrailingSurrogate(c))
            continue;
        marks = IsCombiningMark(c) ? marks + 1 : 0;
        word = MayBreakAfter(c) ? 0 : word + 1;
        if (++line > kViewMaxLineLength || word > kViewMaxWordLength ||
            marks > kViewMaxCombiningMarks)
            return true;
    }
    return false;
}

} // namespace

wxString TextForView(const char* utf8, std::size_t length)
{
    wxString text = Decode(utf8, length);
    if (!NeedsBreaks(text))
        return text;

    wxString shown;
    shown.reserve(text.length() + text.length() / kViewMaxLineLength + 16);
    std::size_t lineStart = 0;    // in `shown`
    std::size_t afterBreak = 0;   // in `shown`; 0 while the line may not break
    std::size_t word = 0;
    std::size_t marks = 0;
    const auto newLine = [&] {
        shown += '\n';
        lineStart = shown.length();
        afterBreak = 0;
        word = 0;
        marks = 0;
    };
    for (const wxUniChar c : text) {
        if (c == '\n') {
            newLine();
            continue;
        }
        if (IsTrailingSurrogate(c)) {
            // A break allowed after the first half of a pair moves past the second half, or a
            // later split would cut the character in two.
            const bool mayBreakHere = afterBreak == shown.length();
            shown += c;
            if (mayBreakHere)
                afterBreak = shown.length();
            continue;
        }
        if (IsCombiningMark(c)) {
            // The 31st mark in a row starts a new line, and the count restarts at one.
            if (marks == kViewMaxCombiningMarks)
                newLine();
            ++marks;
        } else {
            marks = 0;
            // A mark stays with its letter: lines break only before a letter.
            if (word >= kViewMaxWordLength) {
                newLine();
            } else if (shown.length() - lineStart >= kViewMaxLineLength) {
                // If a full line of 10,000 could last break after character 9,996, the 4
                // characters beyond move to the new line and word restarts at 4. A break at the
                // very end leaves rest empty.
                if (afterBreak > lineStart) {
                    const wxString rest = shown.substr(afterBreak);
                    shown.Truncate(afterBreak);
                    newLine();
                    shown += rest;
                    word = rest.length();
                } else {
                    newLine();
                }
            }
        }
        shown += c;
        if (MayBreakAfter(c)) {
            afterBreak = shown.length();
            word = 0;
        } else {
            ++word;
        }
    }
    return shown;
}
