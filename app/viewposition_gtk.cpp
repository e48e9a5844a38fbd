// The view's own signals tell what the user does; a timer at the main
// loop's default priority keeps the position, and an idle callback below the
// view's background layout, which runs only once that layout is done, ends
// the keeping.
#include "viewposition.h"

#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <utility>
#include <vector>

namespace {

// How often the position is put back while the view lays its text out.
constexpr guint kKeepMilliseconds = 200;

} // namespace

struct ViewPosition::State
{
    // What a resize keeps, and what is kept while the view lays its text
    // out (while `timer` runs).
    enum class Keep
    {
        Nothing, // the view was moved by the user: the line now at its top
        Caret,   // the caret's line on the screen
        TopLine, // `top` at the top of the view
    };

    GtkTextView* view = nullptr;
    GtkTextMark* top = nullptr;
    Keep keep = Keep::Nothing;
    int width = -1;
    guint timer = 0;
    guint done = 0;
    // While a key is being handled (until `keyEnd` runs).
    bool inKey = false;
    guint keyEnd = 0;
    std::vector<std::pair<gpointer, gulong>> handlers;

    // Scrolling to a mark waits for the layout to be done, and to an
    // iterator glides there over some frames, which a put-back a few times
    // a second would start again each time: the view's scroll position is
    // set, by the heights known so far.
    void PutBack()
    {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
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

    // Keeps `what` while the view lays its text out.
    void Start(Keep what)
    {
        keep = what;
        if (timer == 0)
            timer = g_timeout_add(kKeepMilliseconds, OnTimer, this);
        if (done == 0)
            done = g_idle_add_full(G_PRIORITY_LOW, OnLayoutDone, this, nullptr);
    }

    void Stop()
    {
        if (timer != 0)
            g_source_remove(timer);
        if (done != 0)
            g_source_remove(done);
        timer = 0;
        done = 0;
    }

    static gboolean OnTimer(gpointer data)
    {
        static_cast<State*>(data)->PutBack();
        return G_SOURCE_CONTINUE;
    }

    static gboolean OnLayoutDone(gpointer data)
    {
        auto* state = static_cast<State*>(data);
        state->done = 0;
        state->PutBack();
        state->Stop();
        return G_SOURCE_REMOVE;
    }

    // A key moves the caret when the view moves it (Ctrl+End, Page Down,
    // Shift and an arrow...) or edits at it (typing, Delete, a cut): the
    // buffer changes while the key is handled. A key that does neither (Ctrl
    // alone, Ctrl+C) keeps what was kept, and Select All keeps the reader's
    // place (OnSelectAll).
    static gboolean OnKeyPress(GtkWidget*, GdkEvent*, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        state->inKey = true;
        if (state->keyEnd == 0)
            state->keyEnd = g_idle_add_full(G_PRIORITY_HIGH, OnKeyHandled, state, nullptr);
        return FALSE;
    }

    static gboolean OnKeyHandled(gpointer data)
    {
        auto* state = static_cast<State*>(data);
        state->inKey = false;
        state->keyEnd = 0;
        return G_SOURCE_REMOVE;
    }

    static void OnMoveCursor(GtkTextView*, GtkMovementStep, gint, gboolean, gpointer data)
    {
        static_cast<State*>(data)->Start(Keep::Caret);
    }

    static void OnPaste(GtkTextView*, gpointer data)
    {
        static_cast<State*>(data)->Start(Keep::Caret);
    }

    static void OnEdit(GtkTextBuffer*, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        if (state->inKey)
            state->Start(Keep::Caret);
    }

    // A selection of everything puts the caret at the text's start, where
    // the reader is not: the view stays, and a resize keeps the line at the
    // top.
    static void OnSelectAll(GtkWidget*, gboolean select, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        if (!select)
            return;
        state->Stop();
        state->keep = Keep::Nothing;
    }

    // A click or the wheel: the user moves the view, and it stays where put;
    // from now on a resize keeps the line at the top.
    static gboolean OnUserMoves(GtkWidget*, GdkEvent*, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        state->Stop();
        state->keep = Keep::Nothing;
        return FALSE;
    }

    static void OnSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        const bool widthChanged = state->width >= 0 && allocation->width != state->width;
        state->width = allocation->width;
        if (!widthChanged)
            return;
        // After a key, the caret's line stays; otherwise the line at the top,
        // taken once for a run of resizes.
        if (state->keep == Keep::Nothing) {
            GdkRectangle visible;
            gtk_text_view_get_visible_rect(state->view, &visible);
            GtkTextIter iter;
            gtk_text_view_get_iter_at_location(state->view, &iter, 0, visible.y);
            gtk_text_buffer_move_mark(gtk_text_view_get_buffer(state->view), state->top, &iter);
            state->keep = Keep::TopLine;
        }
        state->Start(state->keep);
    }
};

ViewPosition::ViewPosition(wxTextCtrl* view) : m_state(std::make_unique<State>())
{
    State& state = *m_state;
    state.view = GTK_TEXT_VIEW(view->GetConnectWidget());
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(state.view);
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(buffer, &start);
    state.top = gtk_text_buffer_create_mark(buffer, nullptr, &start, /*left_gravity=*/TRUE);

    const auto connect = [&](gpointer instance, const char* signal, GCallback callback) {
        state.handlers.emplace_back(instance, g_signal_connect(instance, signal, callback, &state));
    };
    connect(state.view, "key-press-event", G_CALLBACK(State::OnKeyPress));
    connect(state.view, "move-cursor", G_CALLBACK(State::OnMoveCursor));
    connect(state.view, "paste-clipboard", G_CALLBACK(State::OnPaste));
    connect(state.view, "select-all", G_CALLBACK(State::OnSelectAll));
    connect(buffer, "changed", G_CALLBACK(State::OnEdit));
    connect(state.view, "button-press-event", G_CALLBACK(State::OnUserMoves));
    connect(state.view, "scroll-event", G_CALLBACK(State::OnUserMoves));
    connect(state.view, "size-allocate", G_CALLBACK(State::OnSizeAllocate));
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(state.view));
    if (GTK_IS_SCROLLED_WINDOW(parent)) {
        GtkWidget* scrollBar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(parent));
        if (scrollBar != nullptr)
            connect(scrollBar, "button-press-event", G_CALLBACK(State::OnUserMoves));
    }
}

ViewPosition::~ViewPosition()
{
    m_state->Stop();
    if (m_state->keyEnd != 0)
        g_source_remove(m_state->keyEnd);
    for (const auto& [instance, handler] : m_state->handlers)
        g_signal_handler_disconnect(instance, handler);
}
