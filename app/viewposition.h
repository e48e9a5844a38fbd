// Keeping the text view on the caret's line, or on the line being read,
// while the view lays its text out.
#pragma once

#include <memory>

class wxTextCtrl;

// GTK's text view lays a long text out again in the background after its
// width changes, some seconds of CPU for millions of characters, and until
// it is done it places every line by estimated heights: a jump of the caret
// (Ctrl+End, Ctrl+Home, Page Up and Down) lands where the estimate puts the
// caret's line, and the lines before it then take their true heights and
// push the view elsewhere; a resize keeps the view's first paragraph only
// roughly. So after a key that moves the caret or edits at it the view
// keeps the caret's line on the screen, and after a resize the line that was
// at its top at the top, a few times a second, until the layout is done or
// the user scrolls or clicks. Select All is no move: the reader stays where
// they were. Elsewhere the view lays its text out as it is set, and this
// does nothing.
class ViewPosition
{
public:
    explicit ViewPosition(wxTextCtrl* view);
    ~ViewPosition();
    ViewPosition(const ViewPosition&) = delete;
    ViewPosition& operator=(const ViewPosition&) = delete;

    struct State;

private:
    std::unique_ptr<State> m_state;
};
