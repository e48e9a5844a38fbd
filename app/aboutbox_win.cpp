#include "aboutbox.h"

#include <wx/aboutdlg.h>

// The simple About box is a message box, which Windows centres itself.
void ShowAboutBox(const wxAboutDialogInfo& info, const wxString&)
{
    wxAboutBox(info);
}
