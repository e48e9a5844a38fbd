#include "toplevel.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <algorithm>

void LayOutBeforeFirstShow(wxTopLevelWindow& window)
{
    GtkWidget* widget = GTK_WIDGET(window.GetHandle());
    if (widget == nullptr || gtk_widget_get_realized(widget))
        return;
    // The size the toolkit gave the window, and at least what its contents need.
    int width = 0;
    int height = 0;
    gtk_window_get_default_size(GTK_WINDOW(widget), &width, &height);
    GtkRequisition minimum;
    gtk_widget_get_preferred_size(widget, &minimum, nullptr);
    GtkAllocation allocation = {0, 0, std::max(width, minimum.width),
                                std::max(height, minimum.height)};
    gtk_widget_size_allocate(widget, &allocation);
}
