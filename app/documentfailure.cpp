#include "documentfailure.h"

#include "commandline.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <cstdio>

wxString DocumentFailureLine(const wxString& name, const wxString& path, bool stopped)
{
    // What the file system says comes first: the engine refuses anything but
    // a readable regular file without a word of its own.
    wxString line;
    if (stopped)
        line = _("quarvel: %s: stopped at the deadline");
    else if (!path.empty() && !wxFileName::Exists(path, wxFILE_EXISTS_ANY))
        line = _("quarvel: %s: no such file");
    else if (!path.empty() && !wxFileExists(path))
        line = _("quarvel: %s: not a regular file");
    else if (!path.empty() && !wxIsReadable(path))
        line = _("quarvel: %s: cannot be read");
    else
        line = _("quarvel: %s: Apache Tika could not read it");
    return wxString::Format(line, name) + "\n";
}

void TellDocumentFailure(const wxString& name, const wxString& path, bool stopped)
{
    PrintForUser(DocumentFailureLine(name, path, stopped), stderr);
}
