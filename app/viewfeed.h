// Putting a long text into the text view a piece at a time.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <cstddef>
#include <memory>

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
//
// Meanwhile the text the user acts on is the whole document. The pieces go
// in at the feed's own place, the end of what it has given, which stays
// before anything the user types there: typed text stays after the
// document. A caret or a selection's end at that place moves on with the
// text, so Select All, or a selection reaching the end of what has arrived,
// grows with it; copying or cutting such a selection takes the rest of the
// text too, from the feed, and deleting it leaves the rest out. The pointer
// over the view is the desktop's "working in the background" one until the
// last piece is in.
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
    // out what it holds.
    void Start(const wxString& text);
    // Gives the view no more of the text.
    void Stop();
    // Whether some of the text is still to come.
    bool Feeding() const { return m_next < m_text.length(); }
    // The text still to come.
    wxString Rest() const { return m_text.substr(m_next); }

    // The platform's part: where the pieces go in, what the user does with
    // the text still to come, and the pointer.
    struct Native;

private:
    void OnIdle(wxIdleEvent& event);
    // The next piece, ending after a line break where one is near its end.
    wxString NextPiece();

    // In the platform's part. Whether the view lays its text out in the
    // background, after it is set.
    static bool LaysOutInTheBackground();
    // Makes `text` the view's whole content, with the feed's place at its end.
    void PutFirst(const wxString& text);
    // Puts `piece` in at the feed's place, and the place after it.
    void PutNext(const wxString& piece);
    // The pointer over the view: the background one while some of the text
    // is still to come.
    void ShowArrival();

    wxTextCtrl* m_view;
    wxString m_text;
    std::size_t m_next = 0;
    std::unique_ptr<Native> m_native;
};
