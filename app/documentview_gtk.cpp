// GTK's text view, hooked through its own signals.
//
// The view's place is a mark of its own with left gravity: text the user
// types there goes after it, and the pieces move it on themselves. GTK's
// caret and selection marks have right gravity, so where they stand at the
// place they move on with each piece. The view's own copy and cut are taken
// over only for a selection that reaches the place.
//
// The view's work comes in this order, by the main loop's priorities:
//  1. the end of a key's handling (G_PRIORITY_HIGH, OnKeyHandled): what
//     the buffer does before it, the key did;
//  2. the user's input and the keeping timer (G_PRIORITY_DEFAULT, OnTimer),
//     which puts back what is kept on the screen by the heights known so
//     far;
//  3. GTK's own layout of the view, in the background;
//  4. the toolkit's idle time (G_PRIORITY_LOW, DocumentView::OnIdle), which
//     therefore comes only once the view has laid out all it holds: first
//     what is kept on the screen is put back by the true heights, then the
//     next piece goes in. The layout of the whole text is done at the first idle time with
//     nothing more to arrive, and the keeping ends there.
#include "documentview.h"

#include <wx/app.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// How often what is kept on the screen is put back while the view lays its
// text out.
constexpr guint kKeepMilliseconds = 200;

// The buffer's data naming the view that offers its primary selection.
constexpr char kPrimaryOffer[] = "quarvel-primary-offer";

} // namespace

struct DocumentView::Native
{
    // What a resize keeps, and what is kept while the view lays its text
    // out (while `timer` runs).
    enum class Keep
    {
        Nothing, // the view was moved by the user: the line now at its top
        Caret,   // the caret's line on the screen
        TopLine, // `top` at the top of the view
    };

    DocumentView* owner = nullptr;
    GtkTextView* view = nullptr;
    GtkTextBuffer* buffer = nullptr;
    // Where the next piece goes in.
    GtkTextMark* place = nullptr;
    // The line kept at the top after a resize.
    GtkTextMark* top = nullptr;
    Keep keep = Keep::Nothing;
    int width = -1;
    guint timer = 0;
    // While a key is being handled (until `keyEnd` runs).
    bool inKey = false;
    guint keyEnd = 0;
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
    // reaches the place: it stands for everything up to the document's end,
    // the rest included.
    bool SelectionTakesTheRest(GtkTextIter* from, GtkTextIter* to) const
    {
        if (!owner->Arriving() || !gtk_text_buffer_get_selection_bounds(buffer, from, to))
            return false;
        const GtkTextIter at = Place();
        return gtk_text_iter_compare(from, &at) < 0 && gtk_text_iter_compare(&at, to) <= 0;
    }

    // The selected text, with the rest of the text in its place when the
    // selection takes it.
    std::string SelectedText(GtkTextIter* from, GtkTextIter* to) const
    {
        std::string whole;
        const auto add = [&](const GtkTextIter* start, const GtkTextIter* end) {
            char* text = gtk_text_buffer_get_text(buffer, start, end, /*include_hidden_chars=*/TRUE);
            whole += text;
            g_free(text);
        };
        if (!SelectionTakesTheRest(from, to)) {
            add(from, to);
            return whole;
        }
        const GtkTextIter at = Place();
        add(from, &at);
        // The string's conversion lives as long as the string.
        const wxString rest = owner->Rest();
        const wxScopedCharBuffer restUtf8 = rest.utf8_str();
        whole.append(restUtf8.data(), restUtf8.length());
        add(&at, to);
        return whole;
    }

    // Puts the selection, with the rest of the text in its place, on the
    // clipboard. Gives false when the view's own copy does.
    bool CopyWhole()
    {
        GtkTextIter from;
        GtkTextIter to;
        if (!SelectionTakesTheRest(&from, &to))
            return false;
        const std::string whole = SelectedText(&from, &to);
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
            native->owner->StopArrival(/*arrived=*/true);
    }

    // Whether the caret, with nothing selected, stands at the place, for
    // the document's end, while some of the text is still to arrive.
    bool CaretAtPlace() const
    {
        if (!owner->Arriving() || gtk_text_buffer_get_has_selection(buffer))
            return false;
        GtkTextIter caret;
        gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
        const GtkTextIter at = Place();
        return gtk_text_iter_equal(&caret, &at);
    }

    // Backspace at the place takes the document's last character, as text
    // typed there goes after it: the rest arrives without it.
    static void OnBackspace(GtkTextView* view, gpointer data)
    {
        auto* native = static_cast<Native*>(data);
        if (!native->CaretAtPlace())
            return;
        g_signal_stop_emission_by_name(view, "backspace");
        native->owner->DropLast(1);
        native->StartKeeping(Keep::Caret);
    }

    // Likewise a deletion of characters backwards from the place. A word
    // or a line back from the document's end lies in text that has not
    // arrived, which the view cannot measure: such a deletion does nothing
    // until it has.
    static void OnDeleteFromCursor(GtkTextView* view, GtkDeleteType type, gint count, gpointer data)
    {
        auto* native = static_cast<Native*>(data);
        if (count >= 0 || !native->CaretAtPlace())
            return;
        g_signal_stop_emission_by_name(view, "delete-from-cursor");
        if (type != GTK_DELETE_CHARS) {
            gtk_widget_error_bell(GTK_WIDGET(view));
            return;
        }
        native->owner->DropLast(std::size_t(-count));
        native->StartKeeping(Keep::Caret);
    }

    // The primary selection (what a middle click pastes) is the buffer's
    // own, offered anew at every change of the selection, and holds what
    // has arrived. While the text arrives the view offers it instead, in
    // the buffer's name, so that the buffer keeps its selection, and gives,
    // when asked, what is selected then, with the rest of the text when the
    // selection takes it.
    static void OnMarkSet(GtkTextBuffer* buffer, GtkTextIter*, GtkTextMark* mark, gpointer data)
    {
        auto* native = static_cast<Native*>(data);
        if (!native->owner->Arriving() || !gtk_text_buffer_get_has_selection(buffer)
            || (mark != gtk_text_buffer_get_insert(buffer)
                && mark != gtk_text_buffer_get_selection_bound(buffer)))
            return;
        g_object_set_data(G_OBJECT(buffer), kPrimaryOffer, native);
        GtkTargetList* list = gtk_target_list_new(nullptr, 0);
        gtk_target_list_add_text_targets(list, 0);
        int count = 0;
        GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
        gtk_clipboard_set_with_owner(
            gtk_widget_get_clipboard(GTK_WIDGET(native->view), GDK_SELECTION_PRIMARY), targets,
            guint(count), OnPrimaryAsked, OnPrimaryTaken, G_OBJECT(buffer));
        gtk_target_table_free(targets, count);
        gtk_target_list_unref(list);
    }

    static void OnPrimaryAsked(GtkClipboard*, GtkSelectionData* data, guint, gpointer owner)
    {
        auto* buffer = GTK_TEXT_BUFFER(owner);
        const auto* native = static_cast<const Native*>(g_object_get_data(G_OBJECT(buffer), kPrimaryOffer));
        GtkTextIter from;
        GtkTextIter to;
        if (!gtk_text_buffer_get_selection_bounds(buffer, &from, &to))
            return;
        std::string text;
        if (native != nullptr) {
            text = native->SelectedText(&from, &to);
        } else {
            char* selected = gtk_text_buffer_get_text(buffer, &from, &to, /*include_hidden_chars=*/TRUE);
            text = selected;
            g_free(selected);
        }
        gtk_selection_data_set_text(data, text.data(), int(text.size()));
    }

    // Another program took the primary selection: the selection goes, as
    // the buffer's own offer has it.
    static void OnPrimaryTaken(GtkClipboard*, gpointer owner)
    {
        auto* buffer = GTK_TEXT_BUFFER(owner);
        GtkTextIter caret;
        gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
        GtkTextIter bound;
        gtk_text_buffer_get_iter_at_mark(buffer, &bound, gtk_text_buffer_get_selection_bound(buffer));
        if (!gtk_text_iter_equal(&caret, &bound))
            gtk_text_buffer_move_mark(buffer, gtk_text_buffer_get_selection_bound(buffer), &caret);
    }

    // Scrolling to a mark waits for the layout to be done, and to an
    // iterator glides there over some frames, which a put-back a few times
    // a second would start again each time: the view's scroll position is
    // set, by the heights known so far.
    void PutBack()
    {
        GtkTextIter iter;
        if (keep == Keep::Caret)
            gtk_text_buffer_get_iter_at_mark(buffer, &iter, gtk_text_buffer_get_insert(buffer));
        else if (keep == Keep::TopLine)
            gtk_text_buffer_get_iter_at_mark(buffer, &iter, top);
        else
            return;
        GdkRectangle line;
        gtk_text_view_get_iter_location(view, &iter, &line);
        GtkAdjustment* vertical = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
        const double shown = gtk_adjustment_get_value(vertical);
        const double height = gtk_adjustment_get_page_size(vertical);
        double wanted = shown;
        if (keep == Keep::TopLine || line.y < shown)
            wanted = line.y;
        else if (line.y + line.height > shown + height)
            wanted = line.y + line.height - height;
        if (wanted != shown)
            gtk_adjustment_set_value(vertical, wanted);
    }

    // Keeps `what` until the layout of the whole text is done.
    void StartKeeping(Keep what)
    {
        keep = what;
        if (timer == 0) {
            timer = g_timeout_add(kKeepMilliseconds, OnTimer, this);
            // The idle time that ends the keeping, however quiet the
            // program is.
            wxWakeUpIdle();
        }
    }

    void StopKeeping()
    {
        if (timer != 0)
            g_source_remove(timer);
        timer = 0;
    }

    static gboolean OnTimer(gpointer data)
    {
        static_cast<Native*>(data)->PutBack();
        return G_SOURCE_CONTINUE;
    }

    // A key moves the caret when the view moves it (Ctrl+End, Page Down,
    // Shift and an arrow...) or edits at it (typing, Delete, a cut): the
    // buffer changes while the key is handled. A key that does neither (Ctrl
    // alone, Ctrl+C) keeps what was kept, and Select All keeps the reader's
    // place (OnSelectAll).
    static gboolean OnKeyPress(GtkWidget*, GdkEvent*, gpointer data)
    {
        auto* native = static_cast<Native*>(data);
        native->inKey = true;
        if (native->keyEnd == 0)
            native->keyEnd = g_idle_add_full(G_PRIORITY_HIGH, OnKeyHandled, native, nullptr);
        return FALSE;
    }

    static gboolean OnKeyHandled(gpointer data)
    {
        auto* native = static_cast<Native*>(data);
        native->inKey = false;
        native->keyEnd = 0;
        return G_SOURCE_REMOVE;
    }

    static void OnMoveCursor(GtkTextView*, GtkMovementStep, gint, gboolean, gpointer data)
    {
        static_cast<Native*>(data)->StartKeeping(Keep::Caret);
    }

    static void OnPaste(GtkTextView*, gpointer data)
    {
        static_cast<Native*>(data)->StartKeeping(Keep::Caret);
    }

    static void OnEdit(GtkTextBuffer*, gpointer data)
    {
        auto* native = static_cast<Native*>(data);
        if (native->inKey)
            native->StartKeeping(Keep::Caret);
    }

    // A selection of everything puts the caret at the text's start, where
    // the reader is not: the view stays, and a resize keeps the line at the
    // top.
    static void OnSelectAll(GtkWidget*, gboolean select, gpointer data)
    {
        auto* native = static_cast<Native*>(data);
        if (!select)
            return;
        native->StopKeeping();
        native->keep = Keep::Nothing;
    }

    // A click or the wheel: the user moves the view, and it stays where put;
    // from now on a resize keeps the line at the top.
    static gboolean OnUserMoves(GtkWidget*, GdkEvent*, gpointer data)
    {
        auto* native = static_cast<Native*>(data);
        native->StopKeeping();
        native->keep = Keep::Nothing;
        return FALSE;
    }

    static void OnSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data)
    {
        auto* native = static_cast<Native*>(data);
        const bool widthChanged = native->width >= 0 && allocation->width != native->width;
        native->width = allocation->width;
        if (!widthChanged)
            return;
        // After a key, the caret's line stays; otherwise the line at the top,
        // taken once for a run of resizes.
        if (native->keep == Keep::Nothing) {
            GdkRectangle visible;
            gtk_text_view_get_visible_rect(native->view, &visible);
            GtkTextIter iter;
            gtk_text_view_get_iter_at_location(native->view, &iter, 0, visible.y);
            gtk_text_buffer_move_mark(native->buffer, native->top, &iter);
            native->keep = Keep::TopLine;
        }
        native->StartKeeping(native->keep);
    }
};

DocumentView::DocumentView(wxTextCtrl* view) : m_view(view), m_native(std::make_unique<Native>())
{
    m_view->Bind(wxEVT_IDLE, &DocumentView::OnIdle, this);
    Native& native = *m_native;
    native.owner = this;
    native.view = GTK_TEXT_VIEW(view->GetConnectWidget());
    native.buffer = gtk_text_view_get_buffer(native.view);
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(native.buffer, &start);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(native.buffer, &end);
    native.place = gtk_text_buffer_create_mark(native.buffer, nullptr, &end, /*left_gravity=*/TRUE);
    native.top = gtk_text_buffer_create_mark(native.buffer, nullptr, &start, /*left_gravity=*/TRUE);

    const auto connect = [&](gpointer instance, const char* signal, GCallback callback) {
        native.handlers.emplace_back(instance,
                                     g_signal_connect(instance, signal, callback, &native));
    };
    connect(native.view, "copy-clipboard", G_CALLBACK(Native::OnCopy));
    connect(native.view, "cut-clipboard", G_CALLBACK(Native::OnCut));
    connect(native.buffer, "delete-range", G_CALLBACK(Native::OnDelete));
    connect(native.view, "backspace", G_CALLBACK(Native::OnBackspace));
    connect(native.view, "delete-from-cursor", G_CALLBACK(Native::OnDeleteFromCursor));
    native.handlers.emplace_back(native.buffer, g_signal_connect_after(native.buffer, "mark-set",
                                                                       G_CALLBACK(Native::OnMarkSet),
                                                                       &native));
    connect(native.view, "key-press-event", G_CALLBACK(Native::OnKeyPress));
    connect(native.view, "move-cursor", G_CALLBACK(Native::OnMoveCursor));
    connect(native.view, "paste-clipboard", G_CALLBACK(Native::OnPaste));
    connect(native.view, "select-all", G_CALLBACK(Native::OnSelectAll));
    connect(native.buffer, "changed", G_CALLBACK(Native::OnEdit));
    connect(native.view, "button-press-event", G_CALLBACK(Native::OnUserMoves));
    connect(native.view, "scroll-event", G_CALLBACK(Native::OnUserMoves));
    connect(native.view, "size-allocate", G_CALLBACK(Native::OnSizeAllocate));
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(native.view));
    if (GTK_IS_SCROLLED_WINDOW(parent)) {
        GtkWidget* scrollBar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(parent));
        if (scrollBar != nullptr)
            connect(scrollBar, "button-press-event", G_CALLBACK(Native::OnUserMoves));
    }
}

DocumentView::~DocumentView()
{
    m_view->Unbind(wxEVT_IDLE, &DocumentView::OnIdle, this);
    StopArrival(/*arrived=*/false);
    ShowArrival();
    Native& native = *m_native;
    native.StopKeeping();
    if (native.keyEnd != 0)
        g_source_remove(native.keyEnd);
    for (const auto& [instance, handler] : native.handlers)
        g_signal_handler_disconnect(instance, handler);
    if (g_object_get_data(G_OBJECT(native.buffer), kPrimaryOffer) == &native)
        g_object_set_data(G_OBJECT(native.buffer), kPrimaryOffer, nullptr);
    gtk_text_buffer_delete_mark(native.buffer, native.place);
    gtk_text_buffer_delete_mark(native.buffer, native.top);
    if (native.background != nullptr)
        g_object_unref(native.background);
}

bool DocumentView::LaysOutInTheBackground()
{
    return true;
}

void DocumentView::PutFirst(const wxString& text)
{
    m_view->ChangeValue(text);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(m_native->buffer, &end);
    gtk_text_buffer_move_mark(m_native->buffer, m_native->place, &end);
}

void DocumentView::PutNext(const wxString& piece)
{
    // Neither the insertion nor the marks it moves scroll the view.
    GtkTextIter at = m_native->Place();
    const wxScopedCharBuffer utf8 = piece.utf8_str();
    gtk_text_buffer_insert(m_native->buffer, &at, utf8.data(), int(utf8.length()));
    gtk_text_buffer_move_mark(m_native->buffer, m_native->place, &at);
}

bool DocumentView::KeepShown()
{
    Native& native = *m_native;
    if (native.timer == 0)
        return false;
    native.PutBack();
    // The next piece is laid out before the keeping ends.
    if (Arriving())
        return true;
    native.StopKeeping();
    return false;
}

void DocumentView::ShowArrival()
{
    // "progress": busy in the background while the user can still work, as
    // the cursor theme names it. The view sets its own I-beam again after
    // typing has hidden the pointer, so it is put back at every piece.
    GdkWindow* window = gtk_text_view_get_window(m_native->view, GTK_TEXT_WINDOW_TEXT);
    if (window == nullptr)
        return;
    Native& native = *m_native;
    if (Arriving()) {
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
