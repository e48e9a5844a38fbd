// The file a file dialog ended with, and a file name as the bridge takes it.
#pragma once

#include <wx/string.h>

#include <string>

class wxFileDialog;

// The path of the file chosen in `dialog`, which has ended with OK, decoded
// the way the toolkit decodes file names everywhere else (wxConvFileName),
// so that fn_str() gives back the name's own bytes. wxGTK's GetPath decodes
// it as UTF-8 instead, which loses a name that is not UTF-8.
wxString ChosenPath(const wxFileDialog& dialog);

// The bytes that name the file at `path` for the bridge: the file system's
// own spelling under Linux, which is not always UTF-8, and UTF-8 under
// Windows, whose file names are UTF-16.
std::string FileNameBytes(const wxString& path);

// The name of the file that a command-line argument names: under Linux the
// argument's bytes (as CommandLineConv decoded them) read the way the toolkit
// reads file names; under Windows the argument, which the system hands over
// in UTF-16, is the name itself.
wxString FileNameFromArgument(const wxString& argument);
