#include "chosenpath.h"

#include <wx/filedlg.h>
#include <wx/strconv.h>

#include <gtk/gtk.h>

wxString ChosenPath(const wxFileDialog& dialog)
{
    // The dialog's widget is GTK's file chooser dialog; it keeps the choice
    // until it is destroyed.
    gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog.GetHandle()));
    if (name == nullptr)
        return dialog.GetPath();
    const wxString path(name, *wxConvFileName);
    g_free(name);
    return path;
}
