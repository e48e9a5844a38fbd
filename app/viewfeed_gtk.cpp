// The feed's place is a mark of its own with left gravity: text the user
// types there goes after it, and the feed moves it past each piece itself.
// GTK's caret and selection marks have right gravity, so where they stand at
// the feed's place they move on with each piece. The view's own copy and
// cut are taken over only for a selection that reaches the feed's place.
#include "viewfeed.h"

#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

struct ViewFeed::Native
{
    ViewFeed* feed = nullptr;
    GtkTextView* view = nullptr;
    GtkTextBuffer* buffer = nullptr;
    // Where the next piece goes in.
    GtkTextMark* place = nullptr;
    GdkCursor* background = nullptr;
    bool backgroundShown = false;
    std::vector<std::pair<gpointer, gulong>> handlers;

    GtkTextIter Place() const
    {
        GtkTextIter iter;
        gtk_text_buffer_get_iter_at_mark(buffer, &iter, place);
        return iter;
    }

    // The selection, when it holds some of the text that has arrived and
    // reaches the feed's place: it stands for everything up to the
    // document's end, the rest included.
    bool SelectionTakesTheRest(GtkTextIter* from, GtkTextIter* to) const
    {
        if (!feed->Feeding() || !gtk_text_buffer_get_selection_bounds(buffer, from, to))
            return false;
        const GtkTextIter at = Place();
        return gtk_text_iter_compare(from, &at) < 0 && gtk_text_iter_compare(&at, to) <= 0;
    }

    // Puts the selection, with the rest of the text in its place, on the
    // clipboard. Gives false when the view's own copy does.
    bool CopyWhole()
    {
        GtkTextIter from;
        GtkTextIter to;
        if (!SelectionTakesTheRest(&from, &to))
            return false;
        const GtkTextIter at = Place();
        std::string whole;
        char* before = gtk_text_buffer_get_text(buffer, &from, &at, /*include_hidden_chars=*/TRUE);
        whole += before;
        g_free(before);
        // The string's conversion lives as long as the string.
        const wxString rest = feed->Rest();
        const wxScopedCharBuffer restUtf8 = rest.utf8_str();
        whole.append(restUtf8.data(), restUtf8.length());
        char* after = gtk_text_buffer_get_text(buffer, &at, &to, /*include_hidden_chars=*/TRUE);
        whole += after;
        g_free(after);
        GtkClipboard* clipboard =
            gtk_widget_get_clipboard(GTK_WIDGET(view), GDK_SELECTION_CLIPBOARD);
        gtk_clipboard_set_text(clipboard, whole.data(), int(whole.size()));
        return true;
    }

    static void OnCopy(GtkTextView* view, gpointer data)
    {
        if (static_cast<Native*>(data)->CopyWhole())
            g_signal_stop_emission_by_name(view, "copy-clipboard");
    }

    static void OnCut(GtkTextView* view, gpointer data)
    {
        auto* native = static_cast<Native*>(data);
        if (!native->CopyWhole())
            return;
        g_signal_stop_emission_by_name(view, "cut-clipboard");
        // Deleting the selection leaves the rest out (OnDelete).
        gtk_text_buffer_delete_selection(native->buffer, /*interactive=*/TRUE,
                                         gtk_text_view_get_editable(view));
        gtk_text_view_scroll_mark_onscreen(view, gtk_text_buffer_get_insert(native->buffer));
    }

    // Deleting a selection that takes the rest (the Delete key, a cut,
    // typing or pasting over it) deletes the rest as well.
    static void OnDelete(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end, gpointer data)
    {
        auto* native = static_cast<Native*>(data);
        GtkTextIter from;
        GtkTextIter to;
        if (native->SelectionTakesTheRest(&from, &to) && gtk_text_iter_equal(&from, start)
            && gtk_text_iter_equal(&to, end))
            native->feed->Stop();
    }
};

ViewFeed::ViewFeed(wxTextCtrl* view) : m_view(view), m_native(std::make_unique<Native>())
{
    m_view->Bind(wxEVT_IDLE, &ViewFeed::OnIdle, this);
    Native& native = *m_native;
    native.feed = this;
    native.view = GTK_TEXT_VIEW(view->GetConnectWidget());
    native.buffer = gtk_text_view_get_buffer(native.view);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(native.buffer, &end);
    native.place = gtk_text_buffer_create_mark(native.buffer, nullptr, &end, /*left_gravity=*/TRUE);
    const auto connect = [&](gpointer instance, const char* signal, GCallback callback) {
        native.handlers.emplace_back(instance,
                                     g_signal_connect(instance, signal, callback, &native));
    };
    connect(native.view, "copy-clipboard", G_CALLBACK(Native::OnCopy));
    connect(native.view, "cut-clipboard", G_CALLBACK(Native::OnCut));
    connect(native.buffer, "delete-range", G_CALLBACK(Native::OnDelete));
}

ViewFeed::~ViewFeed()
{
    m_view->Unbind(wxEVT_IDLE, &ViewFeed::OnIdle, this);
    Stop();
    ShowArrival();
    for (const auto& [instance, handler] : m_native->handlers)
        g_signal_handler_disconnect(instance, handler);
    gtk_text_buffer_delete_mark(m_native->buffer, m_native->place);
    if (m_native->background != nullptr)
        g_object_unref(m_native->background);
}

bool ViewFeed::LaysOutInTheBackground()
{
    return true;
}

void ViewFeed::PutFirst(const wxString& text)
{
    m_view->ChangeValue(text);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(m_native->buffer, &end);
    gtk_text_buffer_move_mark(m_native->buffer, m_native->place, &end);
}

void ViewFeed::PutNext(const wxString& piece)
{
    // Neither the insertion nor the marks it moves scroll the view.
    GtkTextIter at = m_native->Place();
    const wxScopedCharBuffer utf8 = piece.utf8_str();
    gtk_text_buffer_insert(m_native->buffer, &at, utf8.data(), int(utf8.length()));
    gtk_text_buffer_move_mark(m_native->buffer, m_native->place, &at);
}

void ViewFeed::ShowArrival()
{
    // "progress": busy in the background while the user can still work, as
    // the cursor theme names it. The view sets its own I-beam again after
    // typing has hidden the pointer, so it is put back at every piece.
    GdkWindow* window = gtk_text_view_get_window(m_native->view, GTK_TEXT_WINDOW_TEXT);
    if (window == nullptr)
        return;
    Native& native = *m_native;
    if (Feeding()) {
        if (native.background == nullptr)
            native.background = gdk_cursor_new_from_name(gdk_window_get_display(window), "progress");
        if (native.background != nullptr && gdk_window_get_cursor(window) != native.background)
            gdk_window_set_cursor(window, native.background);
        native.backgroundShown = true;
    } else if (native.backgroundShown) {
        // The view's own pointer.
        GdkCursor* text = gdk_cursor_new_from_name(gdk_window_get_display(window), "text");
        gdk_window_set_cursor(window, text);
        if (text != nullptr)
            g_object_unref(text);
        native.backgroundShown = false;
    }
}
