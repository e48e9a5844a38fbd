// Drives the engine in one process for the benchmarks, the way the window
// does: one Tika, ParseTextFromFile again and again.
//
// Usage: engine_bench warm WARMUP ROUNDS DOCUMENT...
//          per document, the mean milliseconds of one extraction over ROUNDS
//          after WARMUP untimed ones: "DOCUMENT MS" lines
//        engine_bench memory DOCUMENT...
//          resident kB after 10 and after 1,000 extractions, cycling through
//          the documents: "10 KB" and "1000 KB" lines
// Runs in the run folder, where the Tika archive is.
#include "tika.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

bool ExtractOnce(Tika& engine, const char* path)
{
    char* text = nullptr;
    const int length = engine.ParseTextFromFile(path, &text);
    if (length < 0)
        return false;
    delete[] text;
    return true;
}

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: engine_bench warm WARMUP ROUNDS DOCUMENT... | memory DOCUMENT...\n");
        return 2;
    }
    Tika engine;
    if (!engine.isExistJRE())
        return 1;

    if (std::strcmp(argv[1], "warm") == 0 && argc >= 5) {
        const int warmup = std::atoi(argv[2]);
        const int rounds = std::atoi(argv[3]);
        for (int d = 4; d < argc; ++d) {
            for (int i = 0; i < warmup; ++i)
                if (!ExtractOnce(engine, argv[d]))
                    return 1;
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < rounds; ++i)
                ExtractOnce(engine, argv[d]);
            const std::chrono::duration<double, std::milli> spent =
                std::chrono::steady_clock::now() - start;
            std::printf("%s %.4f\n", argv[d], spent.count() / rounds);
        }
        return 0;
    }
    if (std::strcmp(argv[1], "memory") == 0) {
        const int documents = argc - 2;
        for (int i = 1; i <= 1000; ++i) {
            if (!ExtractOnce(engine, argv[2 + (i - 1) % documents]))
                return 1;
            if (i == 10 || i == 1000)
                std::printf("%d %ld\n", i, ResidentKilobytes());
        }
        return 0;
    }
    std::fprintf(stderr, "engine_bench: unknown mode %s\n", argv[1]);
    return 2;
}
