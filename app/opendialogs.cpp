/*
 * The toolkit calls Enter before a modal dialog is shown and Exit after it ends, which keeps
 * m_dialogs current for CancelAll.
 */
#include "opendialogs.h"

#include "nativedialog.h"

#include <wx/dialog.h>

#include <algorithm>

void OpenDialogs::CancelAll()
{
    for (wxDialog* dialog : m_dialogs) {
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
        else
            CancelNativeDialog(*dialog);
    }
}

int OpenDialogs::Enter(wxDialog* dialog)
{
    if (m_refusing)
        return wxID_CANCEL;
    m_dialogs.push_back(dialog);
    // wxID_NONE lets the dialog be shown.
    return wxID_NONE;
}

void OpenDialogs::Exit(wxDialog* dialog)
{
    m_dialogs.erase(std::remove(m_dialogs.begin(), m_dialogs.end(), dialog), m_dialogs.end());
}
