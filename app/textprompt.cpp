#include "textprompt.h"

#include "toplevel.h"

#include <wx/textctrl.h>
#include <wx/textdlg.h>

namespace {

class TextPrompt : public wxTextEntryDialog
{
public:
    TextPrompt(wxWindow* parent, const wxString& message, const wxString& caption,
               const wxString& value, long style, const wxPoint& pos)
        : wxTextEntryDialog(parent, message, caption, value, style, pos)
    {
        m_textctrl->Bind(wxEVT_SET_FOCUS, &TextPrompt::OnFirstFocus, this);
    }

private:
    // GTK selects an entry's whole text when the entry is given the focus,
    // as the dialog does when it opens; typing would then replace it.
    void OnFirstFocus(wxFocusEvent& event)
    {
        event.Skip();
        m_textctrl->Unbind(wxEVT_SET_FOCUS, &TextPrompt::OnFirstFocus, this);
        CallAfter([this] { m_textctrl->SetInsertionPointEnd(); });
    }
};

} // namespace

wxString PromptForText(const wxString& message, const wxString& caption,
                       const wxString& defaultValue, wxWindow* parent, wxCoord x, wxCoord y,
                       bool centre)
{
    long style = wxTextEntryDialogStyle;
    if (centre)
        style |= wxCENTRE;
    else
        style &= ~wxCENTRE;
    TextPrompt dialog(parent, message, caption, defaultValue, style, wxPoint(x, y));
    LayOutBeforeFirstShow(dialog);
    return dialog.ShowModal() == wxID_OK ? dialog.GetValue() : wxString();
}
