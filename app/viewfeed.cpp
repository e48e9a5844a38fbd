#include "viewfeed.h"

#include <wx/textctrl.h>

#include <algorithm>

void ViewFeed::Start(const wxString& text)
{
    Stop();
    if (!LaysOutInTheBackground() || text.length() <= kPieceLength) {
        PutFirst(text);
        return;
    }
    m_text = text;
    PutFirst(NextPiece());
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
    if (Feeding()) {
        PutNext(NextPiece());
        if (Feeding())
            event.RequestMore();
        else
            Stop();
    }
    // Here, not as the text is set: the busy cursor of an extraction, which
    // puts back the pointers it found, has gone by now.
    ShowArrival();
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
