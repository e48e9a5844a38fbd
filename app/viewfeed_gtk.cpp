#include "viewfeed.h"

#include <wx/textctrl.h>

#include <gtk/gtk.h>

namespace {

int MarkOffset(GtkTextBuffer* buffer, GtkTextMark* mark)
{
    GtkTextIter iter;
    gtk_text_buffer_get_iter_at_mark(buffer, &iter, mark);
    return gtk_text_iter_get_offset(&iter);
}

} // namespace

void AppendToView(wxTextCtrl& view, const wxString& text)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view.GetConnectWidget()));
    // The caret and the selection's other end would move with text added
    // where they are: at the end. Neither the insertion nor putting them
    // back scrolls the view.
    const int caret = MarkOffset(buffer, gtk_text_buffer_get_insert(buffer));
    const int bound = MarkOffset(buffer, gtk_text_buffer_get_selection_bound(buffer));

    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    gtk_text_buffer_insert(buffer, &end, utf8.data(), int(utf8.length()));

    GtkTextIter caretIter;
    GtkTextIter boundIter;
    gtk_text_buffer_get_iter_at_offset(buffer, &caretIter, caret);
    gtk_text_buffer_get_iter_at_offset(buffer, &boundIter, bound);
    gtk_text_buffer_select_range(buffer, &caretIter, &boundIter);
}

bool ViewLaysOutInTheBackground()
{
    return true;
}
