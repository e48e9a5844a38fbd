#include "viewfeed.h"

#include <wx/textctrl.h>

// The native edit control lays its text out as it is set: the whole text
// goes in at once, and nothing is ever still to come.
struct ViewFeed::Native
{
};

ViewFeed::ViewFeed(wxTextCtrl* view) : m_view(view)
{
    m_view->Bind(wxEVT_IDLE, &ViewFeed::OnIdle, this);
}

ViewFeed::~ViewFeed()
{
    m_view->Unbind(wxEVT_IDLE, &ViewFeed::OnIdle, this);
}

bool ViewFeed::LaysOutInTheBackground()
{
    return false;
}

void ViewFeed::PutFirst(const wxString& text)
{
    m_view->ChangeValue(text);
}

void ViewFeed::PutNext(const wxString& piece)
{
    m_view->AppendText(piece);
}

void ViewFeed::ShowArrival() {}
