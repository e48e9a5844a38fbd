// The text view of the main window, with the document's text in it.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <cstddef>
#include <memory>

class wxTextCtrl;

// Sent by the text view, and up to its window, when the last of a text has
// arrived in it.
wxDECLARE_EVENT(DOCUMENT_ARRIVED, wxCommandEvent);

// Shows a document's text in a text view and keeps what the user does with
// it whole while the view lays the text out.
//
// GTK's text view lays its text out paragraph by paragraph in the
// background, about a microsecond of CPU per character, and until it has
// reached a paragraph it counts it as zero pixels high. Whatever it draws
// next to such a run (the rows it paints beyond the window's edge, a page
// scrolled to its border) it draws the whole run for, and forgets again:
// with millions of characters still waiting, every such drawing takes the
// view tens of seconds. So the view gets a long text a piece at a time,
// each piece once it has laid out the one before: what it holds but has not
// laid out is never more than one piece.
//
// Meanwhile the text the user acts on is the whole document. The pieces go
// in at the view's own place, the end of what has arrived, which stays
// before anything the user types there, and a caret or a selection's end at
// that place stands for the document's end: it moves on with the text, so
// Select All, Ctrl+End or a selection reaching the end of what has arrived
// grows with it, typed text stays after the document, Backspace there takes
// the document's last character, and copying, cutting or deleting such a
// selection, or pasting it with the middle button, takes the rest of the
// text too. The pointer over the view is the desktop's "working in the
// background" one until the last piece is in.
//
// The view also lays a long text out again after its width changes, and
// until it is done places every line by estimated heights: a jump of the
// caret lands where the estimate puts the caret's line, and the lines
// before it then take their true heights and push the view elsewhere. So
// after a key that moves the caret or edits at it the view keeps the
// caret's line on the screen, and after a resize the line that was at its
// top at the top, until the layout of the whole text is done or the user
// scrolls or clicks. Select All is no move: the reader stays where they
// were.
//
// Where the view lays its text out as it is set (Windows), the whole text
// goes in at once and nothing of this is needed.
class DocumentView
{
public:
    // Characters per piece: laid out in a few tens of milliseconds.
    static constexpr std::size_t kPieceLength = 64 * 1024;

    explicit DocumentView(wxTextCtrl* view);
    ~DocumentView();
    DocumentView(const DocumentView&) = delete;
    DocumentView& operator=(const DocumentView&) = delete;

    // Makes `text` the view's whole content, shown from its start with the
    // caret there: its first piece now, the rest while the program is idle,
    // which it is only once the view has laid out what it holds.
    void Show(const wxString& text);
    // Empties the view, with nothing still to arrive: it has nothing left
    // to lay out.
    void Clear();
    // Whether some of the text is still to arrive.
    bool Arriving() const { return m_next < m_text.length(); }

    // The platform's part: where the pieces go in, what the user does with
    // the text still to arrive, what is kept on the screen, and the
    // pointer.
    struct Native;

private:
    void OnIdle(wxIdleEvent& event);
    // Gives the view no more of the text; with `arrived`, tells the window
    // that nothing more of it arrives.
    void StopArrival(bool arrived);
    // The next piece, ending after a line break where one is near its end.
    wxString NextPiece();
    // The text still to arrive.
    wxString Rest() const { return m_text.substr(m_next); }
    // Takes the document's last `count` characters, which have not arrived.
    void DropLast(std::size_t count);

    // In the platform's part. Whether the view lays its text out in the
    // background, after it is set.
    static bool LaysOutInTheBackground();
    // Makes `text` the view's whole content, with the view's place at its
    // end.
    void PutFirst(const wxString& text);
    // Puts `piece` in at the view's place, and the place after it.
    void PutNext(const wxString& piece);
    // The idle work that comes before the next piece: what is kept on the
    // screen put back, by the heights the view has laid out. Gives whether
    // it is still kept, and needs idle time again.
    bool KeepShown();
    // The pointer over the view: the background one while some of the text
    // is still to arrive.
    void ShowArrival();

    wxTextCtrl* m_view;
    wxString m_text;
    std::size_t m_next = 0;
    std::unique_ptr<Native> m_native;
};
