#include "filedialog.h"

#include <wx/filedlg.h>

#include <gtk/gtk.h>

namespace {

GtkWidget* FindChooserWidget(GtkWidget* widget)
{
    if (GTK_IS_FILE_CHOOSER_WIDGET(widget))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next)
        found = FindChooserWidget(GTK_WIDGET(child->data));
    g_list_free(children);
    return found;
}

// Once the chooser is on the screen, with the settings it loads as it
// shows: its location field, empty, takes the focus.
void ShowLocationField(GtkWidget* chooser, gpointer)
{
    g_signal_emit_by_name(chooser, "location-popup", "");
}

} // namespace

void ChooseNothingBeforehand(wxFileDialog& dialog)
{
    // GTK's chooser selects the first file of its folder and puts the focus
    // on the list, where Enter opens that file. Started in its location
    // field instead, Enter opens nothing until the user has picked a file
    // or typed a name.
    GtkWidget* chooser = FindChooserWidget(dialog.GetHandle());
    if (chooser != nullptr)
        g_signal_connect_after(chooser, "map", G_CALLBACK(ShowLocationField), nullptr);
}
