#include "busywindow.h"

#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <utility>
#include <vector>

namespace {

GdkWindow* TopLevelGdkWindow(wxWindow* window)
{
    return gtk_widget_get_window(wxGetTopLevelParent(window)->GetHandle());
}

// `window` and every GDK window inside it. GTK 3 draws most widgets into
// windows of its own making that the X server never sees (the text view's
// among them): only the native ones have a cursor there.
void Collect(GdkWindow* window, std::vector<GdkWindow*>& windows)
{
    windows.push_back(window);
    GList* children = gdk_window_get_children(window);
    for (GList* child = children; child != nullptr; child = child->next)
        Collect(GDK_WINDOW(child->data), windows);
    g_list_free(children);
}

// Gives the X server `cursor` for `window` at once. GDK itself passes a
// cursor on only when the pointer is inside the window and the event loop
// follows it there, which it does not while the GUI thread is held.
void DefineNativeCursor(GdkWindow* window, GdkCursor* cursor)
{
    if (!GDK_IS_X11_WINDOW(window) || !gdk_window_has_native(window))
        return;
    Display* display = GDK_WINDOW_XDISPLAY(window);
    if (cursor != nullptr)
        XDefineCursor(display, GDK_WINDOW_XID(window), gdk_x11_cursor_get_xcursor(cursor));
    else
        XUndefineCursor(display, GDK_WINDOW_XID(window));
}

gboolean NoteDrawn(GtkWidget*, cairo_t*, gpointer drawn)
{
    *static_cast<bool*>(drawn) = true;
    return FALSE;
}

} // namespace

// Each window with the cursor it had, both held.
struct BusyCursorShown::Saved
{
    GdkDisplay* display = nullptr;
    std::vector<std::pair<GdkWindow*, GdkCursor*>> windows;
};

BusyCursorShown::BusyCursorShown(wxWindow* window)
    : m_saved(new Saved)
{
    GdkWindow* top = TopLevelGdkWindow(window);
    if (top == nullptr) {
        wxBeginBusyCursor();
        return;
    }
    m_saved->display = gdk_window_get_display(top);
    std::vector<GdkWindow*> windows;
    Collect(top, windows);
    for (GdkWindow* each : windows) {
        GdkCursor* cursor = gdk_window_get_cursor(each);
        m_saved->windows.emplace_back(GDK_WINDOW(g_object_ref(each)),
                                      cursor != nullptr ? GDK_CURSOR(g_object_ref(cursor)) : nullptr);
    }

    wxBeginBusyCursor();
    GdkCursor* busy = gdk_cursor_new_from_name(m_saved->display, "watch");
    if (busy == nullptr)
        busy = gdk_cursor_new_for_display(m_saved->display, GDK_WATCH);
    for (GdkWindow* each : windows) {
        gdk_window_set_cursor(each, busy);
        DefineNativeCursor(each, busy);
    }
    g_object_unref(busy);
    gdk_display_flush(m_saved->display);
}

BusyCursorShown::~BusyCursorShown()
{
    wxEndBusyCursor();
    for (auto& [window, cursor] : m_saved->windows) {
        gdk_window_set_cursor(window, cursor);
        // GDK sets the native cursor again as soon as the pointer moves.
        DefineNativeCursor(window, cursor);
        if (cursor != nullptr)
            g_object_unref(cursor);
        g_object_unref(window);
    }
    if (m_saved->display != nullptr)
        gdk_display_flush(m_saved->display);
    delete m_saved;
}

void RepaintAfterDialog(wxWindow* window)
{
    GdkWindow* top = TopLevelGdkWindow(window);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (top == nullptr || loop == nullptr)
        return;
    // The dialog's window leaves the X server now, not when the event loop
    // would next have flushed; a window manager then takes its frame away,
    // and the server asks for the uncovered part to be drawn again.
    gdk_display_sync(gdk_window_get_display(top));

    // Draw what the server asks for, up to the first drawing after the
    // dialog went or for a quarter of a second at most (when the dialog
    // covered none of the window, nothing is asked for). Input events stay
    // queued for the event loop.
    GtkWidget* widget = wxGetTopLevelParent(window)->GetHandle();
    bool drawn = false;
    const gulong handler = g_signal_connect(widget, "draw", G_CALLBACK(NoteDrawn), &drawn);
    const gint64 end = g_get_monotonic_time() + 250000;
    while (!drawn && g_get_monotonic_time() < end) {
        loop->YieldFor(wxEVT_CATEGORY_UI);
        if (!drawn)
            g_usleep(5000);
    }
    g_signal_handler_disconnect(widget, handler);
}
