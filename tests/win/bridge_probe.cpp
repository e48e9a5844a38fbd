// Runs the bridge's Windows side under Wine, against the registry that
// wine_bridge.sh filled, and prints what came of it for the script to check.
//   bridge_probe locate   getRuntimeDllPath: its result, the path, the locale
//   bridge_probe engine   a Tika engine: whether its VM runs, the locale
#include "vm/AnalyzeJRE.h"
#include "tika.h"

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned char kUnwritten = 0x5A;

int Locate()
{
    char buffer[1024];
    std::memset(buffer, kUnwritten, sizeof buffer);
    char* path = buffer;
    const int result = AnalyzeJRE().getRuntimeDllPath(&path);
    std::printf("result %d\n", result);

    const void* terminator = std::memchr(buffer, '\0', 512);
    if (result == 0) {
        std::printf("path ");
        for (const char* p = buffer; terminator != nullptr && p != terminator; ++p)
            std::printf("%02x", static_cast<unsigned char>(*p));
        std::printf("\n");
    }
    std::printf("terminated within 512 bytes: %s\n", terminator != nullptr ? "yes" : "no");
    bool tailWritten = false;
    for (std::size_t i = 512; i < sizeof buffer; ++i)
        tailWritten = tailWritten || static_cast<unsigned char>(buffer[i]) != kUnwritten;
    std::printf("written beyond 512 bytes: %s\n", tailWritten ? "yes" : "no");
    std::printf("locale %s\n", std::setlocale(LC_ALL, nullptr));
    return 0;
}

int Engine()
{
    {
        Tika tika;
        std::printf("isExistJRE %d\n", tika.isExistJRE() ? 1 : 0);
        std::printf("locale %s\n", std::setlocale(LC_ALL, nullptr));
        std::fflush(stdout);
    }
    std::printf("engine deleted\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "locate") == 0)
        return Locate();
    if (argc == 2 && std::strcmp(argv[1], "engine") == 0)
        return Engine();
    std::fprintf(stderr, "usage: bridge_probe locate|engine\n");
    return 2;
}
