// The program's icon file, read from the program's own folder and never from
// the working directory, which may be any folder the user is in, holding
// anybody's Quarvel.ico.
#pragma once

#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/string.h>

// The path of the file `name` in the folder of the running program file.
wxString BesideProgramFile(const wxString& name);

// Reads the icon file at `path`, as one icon (the toolkit's choice of its
// images) or as all its images. A file that is missing, whose list of images
// is not sound, or that the toolkit cannot read, gives an invalid icon (an
// empty bundle) and `problem` says why, in one line. The toolkit's own
// complaints are never shown: its error log, which would show a message box,
// and the assertion dialog that some malformed files raise in its decoder,
// which waits for the user.
wxIcon ReadIconFile(const wxString& path, wxString& problem);
wxIconBundle ReadIconBundleFile(const wxString& path, wxString& problem);
