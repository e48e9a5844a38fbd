// The modal dialogs open at the moment: the file dialog, the URL prompt, a
// message box. Each runs an event loop of its own on top of the code that
// opened it.
#pragma once

#include <wx/modalhook.h>

#include <vector>

class OpenDialogs : public wxModalDialogHook
{
public:
    OpenDialogs() { Register(); }

    bool Any() const { return !m_dialogs.empty(); }
    // Ends, as if cancelled, those of them that the toolkit can end (a
    // message box of the platform's own waits for its answer).
    void CancelAll();

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::vector<wxDialog*> m_dialogs;
};
