// File names as the bridge takes them, and as command-line arguments give them.
#pragma once

#include <wx/string.h>

#include <string>

// The bytes that name the file at `path` for the bridge: the file system's
// own spelling under Linux, which is not always UTF-8, and UTF-8 under
// Windows, whose file names are UTF-16.
std::string FileNameBytes(const wxString& path);

// The name of the file that a command-line argument names: under Linux the
// argument's bytes (as CommandLineConv decoded them) read the way the toolkit
// reads file names; under Windows the argument, which the system hands over
// in UTF-16, is the name itself.
wxString FileNameFromArgument(const wxString& argument);

// The bytes of a command-line argument as the system gave it: under Linux
// turned back from CommandLineConv's decoding, under Windows, whose
// arguments are UTF-16, in UTF-8.
std::string ArgumentBytes(const wxString& argument);
