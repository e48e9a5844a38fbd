#include "opendialogs.h"

#include <wx/dialog.h>

#include <algorithm>

void OpenDialogs::CancelAll()
{
    for (wxDialog* dialog : m_dialogs)
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
}

int OpenDialogs::Enter(wxDialog* dialog)
{
    m_dialogs.push_back(dialog);
    return wxID_NONE;
}

void OpenDialogs::Exit(wxDialog* dialog)
{
    m_dialogs.erase(std::remove(m_dialogs.begin(), m_dialogs.end(), dialog), m_dialogs.end());
}
