#include "accessiblename.h"

#include <wx/string.h>
#include <wx/window.h>

#include <gtk/gtk.h>

void SetAccessibleName(wxWindow* control, const wxString& name)
{
    // A multi-line text control's handle is the scrolled window around it;
    // the widget that takes the focus, and is announced, is the text view.
    AtkObject* accessible = gtk_widget_get_accessible(control->GetConnectWidget());
    if (accessible != nullptr)
        atk_object_set_name(accessible, name.utf8_str());
}
