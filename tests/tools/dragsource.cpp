// Offers files for dragging, as a file manager does, for the drop tests.
// Shows a small window titled "dragsource" in the top-left corner; a drag
// started on it carries the files' URIs, and the program ends when the drag
// does. Usage: dragsource FILE...
#include <gtk/gtk.h>

namespace {

gchar** g_uris = nullptr;

// Each step of the drag is reported on standard output, for a test to show
// when a drop did not arrive.
void OnDragBegin(GtkWidget*, GdkDragContext*, gpointer)
{
    g_print("drag-begin\n");
}

void OnDragDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer)
{
    g_print("drag-data-get\n");
    gtk_selection_data_set_uris(data, g_uris);
}

gboolean OnDragFailed(GtkWidget*, GdkDragContext*, GtkDragResult result, gpointer)
{
    g_print("drag-failed %d\n", static_cast<int>(result));
    return FALSE;
}

void OnDragEnd(GtkWidget*, GdkDragContext*, gpointer)
{
    g_print("drag-end\n");
    gtk_main_quit();
}

} // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    if (argc < 2) {
        g_printerr("usage: dragsource FILE...\n");
        return 2;
    }
    g_uris = g_new0(gchar*, argc);
    for (int i = 1; i < argc; ++i)
        g_uris[i - 1] = g_filename_to_uri(argv[i], nullptr, nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "dragsource");
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 100);
    gtk_window_move(GTK_WINDOW(window), 0, 0);

    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(area), gtk_label_new("drag me"));
    gtk_container_add(GTK_CONTAINER(window), area);
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_source_add_uri_targets(area);
    g_signal_connect(area, "drag-begin", G_CALLBACK(OnDragBegin), nullptr);
    g_signal_connect(area, "drag-data-get", G_CALLBACK(OnDragDataGet), nullptr);
    g_signal_connect(area, "drag-failed", G_CALLBACK(OnDragFailed), nullptr);
    g_signal_connect(area, "drag-end", G_CALLBACK(OnDragEnd), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    gtk_widget_show_all(window);
    gtk_main();
    g_strfreev(g_uris);
    return 0;
}
