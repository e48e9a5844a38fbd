// Finds the installed Java runtime's VM library.
#pragma once

#include <cstddef>
#include <string>

// The caller's buffer for the VM library's path, and what the locator may
// write of it, terminator included.
constexpr std::size_t kRuntimePathBufferBytes = 1024;
constexpr std::size_t kMaxRuntimePathBytes = 512;

class AnalyzeJRE
{
public:
    virtual ~AnalyzeJRE() = default;

    // Writes the path of the VM library, at most kMaxRuntimePathBytes with
    // its terminator, into the caller's buffer *path of
    // kRuntimePathBufferBytes. Gives 0, or -1 when no runtime is found (the
    // buffer's content is then undefined).
    int getRuntimeDllPath(char** path);
};

#ifndef _WIN32
// The lookup behind getRuntimeDllPath on Linux: the runtime at `javaHome`
// when one is given, and only that one; otherwise the runtime that the
// `javaCommand` link resolves to; otherwise the one at `defaultJavaHome`.
// Gives the VM library's path, or an empty string when there is none.
std::string FindJavaVmLibrary(const char* javaHome, const char* javaCommand,
                              const char* defaultJavaHome);
#endif
