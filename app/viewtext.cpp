#include "viewtext.h"

#include <cstring>
#include <string>

wxString TextForView(const char* utf8, std::size_t length)
{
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
