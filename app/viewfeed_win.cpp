#include "viewfeed.h"

#include <wx/textctrl.h>

void AppendToView(wxTextCtrl& view, const wxString& text)
{
    long from = 0;
    long to = 0;
    view.GetSelection(&from, &to);
    view.AppendText(text);
    view.SetSelection(from, to);
}

// The native edit control lays its text out as it is set.
bool ViewLaysOutInTheBackground()
{
    return false;
}
