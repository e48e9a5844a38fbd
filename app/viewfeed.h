// Putting a long text into the text view a piece at a time.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <cstddef>

class wxTextCtrl;

// GTK's text view lays its text out paragraph by paragraph in the
// background, about a microsecond of CPU per character, and until it has
// reached a paragraph it counts it as zero pixels high. Whatever it draws
// next to such a run (the rows it paints beyond the window's edge, a page
// scrolled to its border) it draws the whole run for, and forgets again:
// with millions of characters still waiting, every such drawing takes the
// view tens of seconds. So the view gets a long text a piece at a time,
// each piece once it has laid out the one before: what it holds but has not
// laid out is never more than one piece. Elsewhere the whole text goes in at
// once.
class ViewFeed
{
public:
    // Characters per piece: laid out in a few tens of milliseconds.
    static constexpr std::size_t kPieceLength = 64 * 1024;

    explicit ViewFeed(wxTextCtrl* view);
    ~ViewFeed();
    ViewFeed(const ViewFeed&) = delete;
    ViewFeed& operator=(const ViewFeed&) = delete;

    // Makes `text` the view's whole content: its first piece now, the rest
    // while the program is idle, which it is only once the view has laid
    // out what it holds. What the user does to the view meanwhile stays;
    // the pieces are added at its end.
    void Start(const wxString& text);
    // Gives the view no more of the text.
    void Stop();
    // Whether some of the text is still to come.
    bool Feeding() const { return m_next < m_text.length(); }

private:
    void OnIdle(wxIdleEvent& event);
    // The next piece, ending after a line break where one is near its end.
    wxString NextPiece();

    wxTextCtrl* m_view;
    wxString m_text;
    std::size_t m_next = 0;
};

// Adds `text` at the end of `view` and leaves its caret, its selection and
// what it shows where they were.
void AppendToView(wxTextCtrl& view, const wxString& text);
// Whether `view` lays its text out in the background, after it is set.
bool ViewLaysOutInTheBackground();
