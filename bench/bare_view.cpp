// What GTK's text view itself takes to show a long text: a window of the
// program's size holding one text view that wraps as the program's does,
// given the whole text at once, titled with the file's path once it has it.
// No engine, no menus, no pieces. bench/view.sh measures it beside the
// program, from outside, until it goes quiet.
//
// Usage: bench_bare_view FILE
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // As the program does: the toolkit's start without OpenGL.
    setenv("GDK_GL", "disable", /*overwrite=*/0);
    gtk_init(&argc, &argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_bare_view FILE\n");
        return 2;
    }
    gchar* text = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(argv[1], &text, &length, &error)) {
        std::fprintf(stderr, "bench_bare_view: %s\n", error->message);
        return 1;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    GtkWidget* view = gtk_text_view_new();
    // wxWidgets' multi-line text control wraps at word boundaries, and
    // within a word too long for a line.
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    gtk_container_add(GTK_CONTAINER(window), scrolled);
    gtk_widget_show_all(window);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text,
                             static_cast<gint>(length));
    g_free(text);
    gtk_window_set_title(GTK_WINDOW(window), argv[1]);
    gtk_main();
    return 0;
}
