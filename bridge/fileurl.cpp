#include "fileurl.h"

#include <cstring>

int ComposeFileUrl(const char* path, char* out, std::size_t size)
{
    static const char kScheme[] = "file:///";
    static const char kHex[] = "0123456789ABCDEF";

    std::size_t length = sizeof kScheme - 1;
    if (size <= length)
        return -1;
    std::memcpy(out, kScheme, length);

    for (const char* p = path; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Left as they are, a '%' would be decoded, '#' would start the
        // fragment and '?' the query, and another file would be opened.
        const bool escape = c == '%' || c == '#' || c == '?';
        const std::size_t need = escape ? 3 : 1;
        if (length + need >= size)
            return -1;
        if (escape) {
            out[length++] = '%';
            out[length++] = kHex[c >> 4];
            out[length++] = kHex[c & 0x0F];
        } else {
            out[length++] = static_cast<char>(c);
        }
    }
    out[length] = '\0';
    return static_cast<int>(length);
}
