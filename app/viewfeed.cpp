#include "viewfeed.h"

#include <wx/textctrl.h>

#include <algorithm>

ViewFeed::ViewFeed(wxTextCtrl* view) : m_view(view)
{
    m_view->Bind(wxEVT_IDLE, &ViewFeed::OnIdle, this);
}

ViewFeed::~ViewFeed()
{
    m_view->Unbind(wxEVT_IDLE, &ViewFeed::OnIdle, this);
}

void ViewFeed::Start(const wxString& text)
{
    Stop();
    if (!ViewLaysOutInTheBackground() || text.length() <= kPieceLength) {
        m_view->ChangeValue(text);
        return;
    }
    m_text = text;
    m_view->ChangeValue(NextPiece());
}

void ViewFeed::Stop()
{
    m_text.clear();
    m_text.shrink_to_fit();
    m_next = 0;
}

void ViewFeed::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!Feeding())
        return;
    AppendToView(*m_view, NextPiece());
    if (Feeding())
        event.RequestMore();
    else
        Stop();
}

wxString ViewFeed::NextPiece()
{
    std::size_t end = std::min(m_text.length(), m_next + kPieceLength);
    if (end < m_text.length()) {
        // A paragraph cut in two is laid out twice.
        const std::size_t lineEnd = m_text.rfind('\n', end - 1);
        if (lineEnd != wxString::npos && lineEnd >= m_next + kPieceLength / 2)
            end = lineEnd + 1;
    }
    wxString piece = m_text.substr(m_next, end - m_next);
    m_next = end;
    return piece;
}
