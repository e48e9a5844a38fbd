#include "busywindow.h"

#include <wx/utils.h>
#include <wx/window.h>

// Windows shows the busy cursor over every window of the program as soon as
// it is set, and paints a window when asked to, without the event loop.
struct BusyCursorShown::Saved
{
};

BusyCursorShown::BusyCursorShown(wxWindow*)
    : m_saved(nullptr)
{
    wxBeginBusyCursor();
}

BusyCursorShown::~BusyCursorShown()
{
    wxEndBusyCursor();
}

void RepaintAfterDialog(wxWindow* window)
{
    wxGetTopLevelParent(window)->Update();
}
