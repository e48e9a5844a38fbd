#include "nativedialog.h"

#include <wx/dialog.h>

#include <gtk/gtk.h>

bool CancelNativeDialog(wxDialog& dialog)
{
    // A message box is a GtkDialog that the toolkit runs with
    // gtk_dialog_run(), which a response ends.
    GtkWidget* widget = dialog.GetHandle();
    if (widget == nullptr || !GTK_IS_DIALOG(widget))
        return false;
    gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
    return true;
}
