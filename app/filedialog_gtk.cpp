#include "filedialog.h"

#include <wx/filedlg.h>
#include <wx/filefn.h>

#include <gtk/gtk.h>

namespace {

// The first widget of `type` in the tree under `widget`.
GtkWidget* FindWidget(GtkWidget* widget, GType type)
{
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next)
        found = FindWidget(GTK_WIDGET(child->data), type);
    g_list_free(children);
    return found;
}

// The dialog makes its Open button, which Enter in the location field
// presses, sensitive only when the chooser says that its selection changed
// and it then names a file; for what is typed into the field the chooser
// says so only once typing has paused for a while. Until then Enter did
// nothing: the selection is told to have changed with every change of the
// field.
void TellTypedName(GtkEditable*, gpointer chooser)
{
    g_signal_emit_by_name(chooser, "selection-changed");
}

// Once the chooser is on the screen, with the settings it loads as it
// shows: its location field, empty, takes the focus, and no file of `list`
// (the chooser's files, or null) stays chosen.
void ShowLocationField(GtkWidget* chooser, gpointer list)
{
    g_signal_emit_by_name(chooser, "location-popup", "");
    if (list != nullptr)
        gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)));
    const GType fieldType = g_type_from_name("GtkFileChooserEntry");
    GtkWidget* field = fieldType != 0 ? FindWidget(chooser, fieldType) : nullptr;
    if (field != nullptr && g_object_get_data(G_OBJECT(field), "quarvel-tells-typed-name") == nullptr) {
        g_object_set_data(G_OBJECT(field), "quarvel-tells-typed-name", field);
        g_signal_connect(field, "changed", G_CALLBACK(TellTypedName), chooser);
    }
}

// Marks the list as worked in by the user: a click, a key or a touch there.
gboolean OnUserInList(GtkWidget* list, GdkEvent*, gpointer)
{
    g_object_set_data(G_OBJECT(list), "quarvel-user-in-list", list);
    return FALSE;
}

// The chooser selects the first file of its folder once it has loaded it,
// on its own, for whoever works in the list; the user, whose focus is in a
// text field (the location field) and who has not worked in the list, has
// chosen nothing. What the user picks stays chosen. (The event GTK is
// handling at that moment tells nothing: the dialog runs inside the key or
// click that opened it.)
void UnselectWhileTyping(GtkTreeSelection* selection, gpointer list)
{
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(list));
    GtkWidget* focus = GTK_IS_WINDOW(window) ? gtk_window_get_focus(GTK_WINDOW(window)) : nullptr;
    if (focus != nullptr && GTK_IS_ENTRY(focus)
        && g_object_get_data(G_OBJECT(list), "quarvel-user-in-list") == nullptr
        && gtk_tree_selection_count_selected_rows(selection) > 0)
        gtk_tree_selection_unselect_all(selection);
}

// Enter or Space on the list opens the file its focus is on. Once Escape
// has closed the location field, the focus is on the list's first row,
// which no selection paints: the first such key on a row not chosen
// chooses it, painted, and opens nothing; the next one opens it.
gboolean ChooseBeforeOpening(GtkTreeView* list, gboolean, gpointer)
{
    GtkTreeSelection* selection = gtk_tree_view_get_selection(list);
    if (gtk_tree_selection_count_selected_rows(selection) > 0)
        return FALSE;
    GtkTreePath* row = nullptr;
    gtk_tree_view_get_cursor(list, &row, nullptr);
    if (row == nullptr)
        return FALSE;
    gtk_tree_selection_select_path(selection, row);
    gtk_tree_path_free(row);
    g_signal_stop_emission_by_name(list, "select-cursor-row");
    return TRUE;
}

// GTK adds the working folder as the chooser is built or shown.
void RemoveRunFolder(GtkWidget* chooser, gpointer)
{
    gtk_file_chooser_remove_shortcut_folder(GTK_FILE_CHOOSER(chooser), wxGetCwd().fn_str(), nullptr);
}

} // namespace

void ChooseNothingBeforehand(wxFileDialog& dialog)
{
    // GTK's chooser selects the first file of its folder and puts the focus
    // on the list, where Enter opens that file. Started in its location
    // field instead, Enter opens nothing until the user has picked a file
    // or typed a name.
    GtkWidget* chooser = FindWidget(dialog.GetHandle(), GTK_TYPE_FILE_CHOOSER_WIDGET);
    if (chooser == nullptr)
        return;
    // Nor is a file shown as chosen, where Enter would not open it.
    GtkWidget* list = FindWidget(chooser, GTK_TYPE_TREE_VIEW);
    g_signal_connect_after(chooser, "map", G_CALLBACK(ShowLocationField), list);
    if (list != nullptr) {
        for (const char* signal : {"button-press-event", "key-press-event", "touch-event"})
            g_signal_connect(list, signal, G_CALLBACK(OnUserInList), nullptr);
        g_signal_connect_after(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)), "changed",
                               G_CALLBACK(UnselectWhileTyping), list);
        g_signal_connect(list, "select-cursor-row", G_CALLBACK(ChooseBeforeOpening), nullptr);
    }
}

void LeaveOutRunFolder(wxFileDialog& dialog)
{
    // GTK offers the working folder of a program that runs elsewhere than
    // in the home folder, as one started from a terminal in the user's
    // folder would; this one runs in its run folder.
    GtkWidget* chooser = FindWidget(dialog.GetHandle(), GTK_TYPE_FILE_CHOOSER_WIDGET);
    if (chooser == nullptr)
        return;
    RemoveRunFolder(chooser, nullptr);
    g_signal_connect_after(chooser, "map", G_CALLBACK(RemoveRunFolder), nullptr);
}
