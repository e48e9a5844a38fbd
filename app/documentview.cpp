#include "documentview.h"

#include <wx/textctrl.h>

#include <algorithm>

wxDEFINE_EVENT(DOCUMENT_ARRIVED, wxCommandEvent);

void DocumentView::Show(const wxString& text)
{
    StopArrival(/*arrived=*/false);
    if (!LaysOutInTheBackground() || text.length() <= kPieceLength) {
        PutFirst(text);
    } else {
        m_text = text;
        PutFirst(NextPiece());
    }
    // Every document opens at its start, whatever the view showed before
    // and wherever a drop left its marks in it.
    m_view->SetInsertionPoint(0);
    m_view->ShowPosition(0);
}

void DocumentView::Clear()
{
    StopArrival(/*arrived=*/false);
    m_view->ChangeValue(wxEmptyString);
}

void DocumentView::StopArrival(bool arrived)
{
    m_text.clear();
    m_text.shrink_to_fit();
    m_next = 0;
    if (arrived) {
        wxCommandEvent event(DOCUMENT_ARRIVED, m_view->GetId());
        event.SetEventObject(m_view);
        m_view->ProcessWindowEvent(event);
    }
}

// The order of the view's idle work is stated at the top of the platform's
// part.
void DocumentView::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    bool more = KeepShown();
    if (Arriving()) {
        PutNext(NextPiece());
        if (Arriving())
            more = true;
        else
            StopArrival(/*arrived=*/true);
    }
    if (more)
        event.RequestMore();
    // Here, not as the text is set: the busy cursor of an extraction, which
    // puts back the pointers it found, has gone by now.
    ShowArrival();
}

void DocumentView::DropLast(std::size_t count)
{
    m_text.RemoveLast(std::min(count, m_text.length() - m_next));
    if (!Arriving()) {
        StopArrival(/*arrived=*/true);
        ShowArrival();
    }
}

wxString DocumentView::NextPiece()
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
