// The file a file dialog ended with.
#pragma once

#include <wx/string.h>

class wxFileDialog;

// The path of the file chosen in `dialog`, which has ended with OK, decoded
// the way the toolkit decodes file names everywhere else (wxConvFileName),
// so that fn_str() gives back the name's own bytes. wxGTK's GetPath decodes
// it as UTF-8 instead, which loses a name that is not UTF-8.
wxString ChosenPath(const wxFileDialog& dialog);
