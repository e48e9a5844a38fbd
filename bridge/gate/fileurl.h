// Turns a local file path into the file URL that the engine extracts from.
#pragma once

#include <cstddef>
#include <string>

// The buffer a composed file URL is written into, terminator included.
constexpr std::size_t kFileUrlBufferBytes = 1024;

// Writes "file:///" followed by `path` into out[0..size), with the three
// characters that would change what the URL names ('%', '#', '?') escaped.
// Everything else is copied as it is. Gives the URL's length, or -1 when it
// does not fit with its terminator.
int ComposeFileUrl(const char* path, char* out, std::size_t size);

// Decodes the %XX escapes of a URL's path into `out`, as Java's file URL
// handler does before it opens the file. Gives false for a malformed escape,
// which that handler refuses too.
bool DecodeUrlPath(const std::string& path, std::string* out);
