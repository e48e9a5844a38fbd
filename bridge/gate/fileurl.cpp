/*
 * Writes a local path as a file URL into the caller's buffer and, separately, turns the %XX
 * escapes of a URL's path back into bytes.
 */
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
        // Using >= keeps one byte for the terminator: with size 12 and length 9, two plain
        // characters fit, but a three-byte escape is refused.
        if (length + need >= size)
            return -1;
        if (escape) {
            out[length++] = '%';
            // The high four bits give the first digit, so '#' (0x23) becomes "%23".
            out[length++] = kHex[c >> 4];
            out[length++] = kHex[c & 0x0F];
        } else {
            out[length++] = static_cast<char>(c);
        }
    }
    out[length] = '\0';
    return static_cast<int>(length);
}

bool DecodeUrlPath(const std::string& path, std::string* out)
{
    auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    out->clear();
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            out->push_back(path[i]);
            continue;
        }
        // A '%' with fewer than two characters after it gives -1 here, which also keeps the next
        // line from reading path[i + 2].
        const int high = i + 2 < path.size() ? hex(path[i + 1]) : -1;
        const int low = high >= 0 ? hex(path[i + 2]) : -1;
        if (low < 0)
            return false;
        out->push_back(char(high << 4 | low));
        // Together with the loop's own step this passes both digits, so decoded bytes are not
        // decoded again: "%2541" gives "%41".
        i += 2;
    }
    return true;
}
