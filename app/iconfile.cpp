#include "iconfile.h"

#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

namespace {

// Set by the assertion handler that stands in while an icon file is read.
// Icons are read on the GUI thread only.
bool g_decoderAsserted = false;

void NoteAssertion(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    g_decoderAsserted = true;
}

// Runs `read`, which reads the icon file at `path` and gives whether the
// result is usable, with the toolkit's complaints kept from the user.
// Gives whether it read the file, or else says why in `problem`.
template <class Read>
bool ReadQuietly(const wxString& path, wxString& problem, Read read)
{
    if (!wxFileName::FileExists(path)) {
        problem = wxString::Format("No window icon: %s is missing.", path);
        return false;
    }
    bool usable = false;
    {
        const wxLogNull quiet;
        g_decoderAsserted = false;
        const wxAssertHandler_t previous = wxSetAssertHandler(NoteAssertion);
        usable = read();
        wxSetAssertHandler(previous);
    }
    if (!usable || g_decoderAsserted) {
        problem = wxString::Format("No window icon: %s is not an icon that can be read.", path);
        return false;
    }
    return true;
}

} // namespace

wxString BesideProgramFile(const wxString& name)
{
    return wxFileName(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath(), name)
        .GetFullPath();
}

wxIcon ReadIconFile(const wxString& path, wxString& problem)
{
    wxIcon icon;
    if (!ReadQuietly(path, problem, [&] { return icon.LoadFile(path, wxBITMAP_TYPE_ICO) && icon.IsOk(); }))
        return wxNullIcon;
    return icon;
}
