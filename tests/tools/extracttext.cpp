// Prints the plain text that the Linux engine extracts from a local file, as
// the bytes the engine gives, for tests that compare another program's view
// with it. Run it in a run folder (the Tika archive in the working directory).
// Usage: extracttext FILE
#include "tika.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: extracttext FILE\n");
        return 2;
    }
    Tika tika;
    if (!tika.isExistJRE())
        return 1;
    char* buffer = nullptr;
    const int length = tika.ParseTextFromFile(argv[1], &buffer);
    if (length < 0) {
        std::fprintf(stderr, "extracttext: no text from %s\n", argv[1]);
        return 1;
    }
    const std::unique_ptr<char[]> text(buffer);
    return std::fwrite(text.get(), 1, std::size_t(length), stdout) == std::size_t(length) ? 0 : 1;
}
