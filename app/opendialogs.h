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
    // Ends them all as if cancelled, the platform's own message boxes too
    // where the platform lets the program answer them.
    void CancelAll();
    // From now on a dialog about to be shown modally is not shown: its
    // ShowModal() gives wxID_CANCEL at once.
    void RefuseNew() { m_refusing = true; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::vector<wxDialog*> m_dialogs;
    bool m_refusing = false;
};
