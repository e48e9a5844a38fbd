// Finds the installed Java runtime's VM library.
#pragma once

#include <string>

class AnalyzeJRE
{
public:
    virtual ~AnalyzeJRE() = default;

    // Writes the path of the VM library, at most 512 bytes with its
    // terminator, into the caller's 1024-byte buffer *path. Gives 0, or -1
    // when no runtime is found (the buffer's content is then undefined).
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
