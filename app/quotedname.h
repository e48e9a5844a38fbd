// Names from outside (a file's, a URL's, a command-line argument's) as the
// program prints them on a terminal. A name may hold bytes that drive the
// terminal (ESC, CSI, OSC, BEL, a line break that forges a second line) or
// reorder what follows it (bidirectional overrides), and bytes that are no
// text at all: all of those are written as C escapes of the name's own bytes,
// as coreutils' `ls -b` writes them, so that a name prints as one line of
// plain characters and reads back to its bytes.
#pragma once

#include <wx/string.h>

#include <string>

// `bytes` with
// - a backslash doubled;
// - BEL, BS, TAB, LF, VT, FF and CR as \a \b \t \n \v \f \r;
// - every other C0 control byte and DEL as \ooo (three octal digits);
// - every byte that is not part of a character of the terminal's encoding
//   as \ooo: when `utf8` is false that is every byte outside ASCII, when it
//   is true every byte that is not part of well-formed UTF-8;
// - with `utf8`, the UTF-8 bytes of C1 controls (U+0080 to U+009F), of the
//   bidirectional marks, embeddings, overrides and isolates (U+061C,
//   U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) and of the line and
//   paragraph separators (U+2028, U+2029) each as \ooo.
// Everything else, spaces and quotes included, is kept as it is.
std::string QuoteName(const std::string& bytes, bool utf8);

// Whether the user's locale, as the environment names it, speaks UTF-8: the
// encoding of the terminal the program prints on. Under Windows, whose names
// are UTF-16 and always text, true.
bool LocaleSpeaksUtf8();

// QuoteName for standard error, under the user's locale, as a toolkit string.
wxString QuotedName(const std::string& bytes);
