#include "documentview.h"

#include <wx/textctrl.h>

// The native edit control lays its text out as it is set: the whole text
// goes in at once, nothing is ever still to arrive, and nothing is kept.
struct DocumentView::Native
{
};

DocumentView::DocumentView(wxTextCtrl* view) : m_view(view)
{
    m_view->Bind(wxEVT_IDLE, &DocumentView::OnIdle, this);
}

DocumentView::~DocumentView()
{
    m_view->Unbind(wxEVT_IDLE, &DocumentView::OnIdle, this);
}

bool DocumentView::LaysOutInTheBackground()
{
    return false;
}

void DocumentView::PutFirst(const wxString& text)
{
    m_view->ChangeValue(text);
}

void DocumentView::PutNext(const wxString& piece)
{
    m_view->AppendText(piece);
}

bool DocumentView::KeepShown()
{
    return false;
}

void DocumentView::ShowArrival() {}
