// Where the running program's own files are: the folder of its program file,
// never the working directory, which may be any folder the user is in.
#pragma once

#include <string>

// The absolute path of the file `name` (ASCII) in the running program's
// folder, spelt as the Java VM reads its creation options (the file system's
// bytes under Linux, the ANSI code page under Windows), for a class path.
// Gives the empty string when that folder cannot be found or cannot be
// named on a class path: when its name holds the class path separator, or,
// under Windows, when neither its name nor its short name can be spelt in
// the ANSI code page.
std::string BesideProgram(const char* name);
