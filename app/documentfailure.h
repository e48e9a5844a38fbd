// The line on standard error that tells why a document could not be shown.
#pragma once

#include <wx/string.h>

// The window shows nothing of a failed document: it keeps its title and its
// text. A user who started the program from a terminal is told there, in
// one line in the user's language, naming the document as it was given
// (`name`) and why, in a few words. `path` is the local file that was to be
// read, and is empty for a URL; `stopped` says whether the engine stopped
// the extraction before its end.
wxString DocumentFailureLine(const wxString& name, const wxString& path, bool stopped);

// Prints DocumentFailureLine on standard error.
void TellDocumentFailure(const wxString& name, const wxString& path, bool stopped);
