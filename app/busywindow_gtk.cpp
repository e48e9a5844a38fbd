#include "busywindow.h"

#include <wx/utils.h>
#include <wx/window.h>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/extensions/XInput2.h>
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
// follows it there, which it does not while the GUI thread is held. GDK sets
// it for the pointer device (XInput 2), which wins over the window's own.
void DefineNativeCursor(GdkWindow* window, GdkCursor* cursor)
{
    if (!GDK_IS_X11_WINDOW(window) || !gdk_window_has_native(window))
        return;
    Display* display = GDK_WINDOW_XDISPLAY(window);
    const Window xwindow = GDK_WINDOW_XID(window);
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    GdkDevice* pointer = gdk_seat_get_pointer(seat);
    const int device =
        pointer != nullptr && GDK_IS_X11_DEVICE_XI2(pointer) ? gdk_x11_device_get_id(pointer) : -1;
    if (cursor != nullptr) {
        XDefineCursor(display, xwindow, gdk_x11_cursor_get_xcursor(cursor));
        if (device >= 0)
            XIDefineCursor(display, device, xwindow, gdk_x11_cursor_get_xcursor(cursor));
    } else {
        XUndefineCursor(display, xwindow);
        if (device >= 0)
            XIUndefineCursor(display, device, xwindow);
    }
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
        m_saved->windows.emplace_back(
            GDK_WINDOW(g_object_ref(each)),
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
    if (top == nullptr)
        return;
    GdkDisplay* display = gdk_window_get_display(top);
    if (GDK_IS_X11_DISPLAY(display)) {
        // The dialog's window leaves the X server now, not when the event
        // loop would next have flushed. A window manager then takes its frame
        // away, and the server asks for the uncovered part of this window to
        // be drawn: wait for that request, a quarter of a second at most
        // (when the dialog covered none of the window, none comes). The
        // requests stay queued; nothing is taken from the event loop, whose
        // input waits.
        Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
        struct Watch
        {
            Window window;
            bool exposed;
        } watch = {GDK_WINDOW_XID(top), false};
        const auto seeExpose = [](Display*, XEvent* event, XPointer data) -> Bool {
            auto* seen = reinterpret_cast<Watch*>(data);
            if (event->type == Expose && event->xexpose.window == seen->window)
                seen->exposed = true;
            return False;
        };
        XEvent unused;
        const gint64 end = g_get_monotonic_time() + 250000;
        for (;;) {
            XSync(xdisplay, False);
            XCheckIfEvent(xdisplay, &unused, seeExpose, reinterpret_cast<XPointer>(&watch));
            if (watch.exposed || g_get_monotonic_time() >= end)
                break;
            g_usleep(5000);
        }
    }
    // Draw the whole window now, while the event loop waits.
    gdk_window_invalidate_rect(top, nullptr, TRUE);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(top, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_flush(display);
}
