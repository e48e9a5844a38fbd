// Conversions between standard UTF-8 and the modified UTF-8 that JNI's
// NewStringUTF and GetStringUTFChars speak. The two differ only for U+0000
// (C0 80 in modified UTF-8) and for characters outside the Basic Multilingual
// Plane (two 3-byte surrogates in modified UTF-8, one 4-byte sequence in UTF-8).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Gives the modified UTF-8 form of `utf8`. Bytes that are not well-formed
// UTF-8 become U+FFFD, so the result is always safe to hand to NewStringUTF.
std::string Utf8ToModifiedUtf8(std::string_view utf8);

// Converts `n` bytes of modified UTF-8 into a new[] buffer of standard UTF-8
// followed by a NUL, and stores its byte count (without the NUL) in *length.
// A lone surrogate, which Java strings may hold, and any malformed byte become
// U+FFFD. Gives null, and leaves *length alone, when memory runs out.
char* ModifiedUtf8ToUtf8(const char* in, std::size_t n, std::size_t* length);

// Whether `bytes` are well-formed standard UTF-8 throughout.
bool IsUtf8(std::string_view bytes);
