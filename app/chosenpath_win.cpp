#include "chosenpath.h"

#include <wx/filedlg.h>

wxString ChosenPath(const wxFileDialog& dialog)
{
    // Windows hands file names over in UTF-16, so the dialog's own path is
    // already the name itself.
    return dialog.GetPath();
}
