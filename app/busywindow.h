// What the window shows while an extraction holds the GUI thread, which then
// answers no events: the busy cursor over all of it, and no stale pixels of
// a dialog that has just closed.
#pragma once

class wxWindow;

// While it lives, the busy cursor is on the display over the whole of
// `window`'s top-level window, its text view included, wherever the pointer
// goes. The toolkit's busy cursor alone does not get there in time: under
// GTK the display learns a window's cursor only when the pointer next moves
// and the event loop answers, and the text view's own I-beam wins.
class BusyCursorShown
{
public:
    explicit BusyCursorShown(wxWindow* window);
    ~BusyCursorShown();
    BusyCursorShown(const BusyCursorShown&) = delete;
    BusyCursorShown& operator=(const BusyCursorShown&) = delete;

private:
    struct Saved;
    Saved* m_saved;
};

// Lets `window` repaint where a dialog that has just closed covered it, before
// the GUI thread is held: without a compositing window manager the dead
// dialog's pixels would stay on the screen for the whole wait. Only drawing
// is done meanwhile; input waits for the event loop.
void RepaintAfterDialog(wxWindow* window);
