#include "aboutbox.h"
#include "iconfile.h"

#include <wx/aboutdlg.h>
#include <wx/iconbndl.h>

#include <gtk/gtk.h>

namespace {

// The logo's size, as GTK's own About box shows an icon named as its logo.
constexpr int kLogoSize = 64;

// The toolkit makes GTK's About box and shows it at once; this places it,
// before it is shown, in the middle of the screen, where it would not be
// under a window manager otherwise, since it has no parent.
gboolean CentreAboutDialog(GSignalInvocationHint*, guint, const GValue* parameters, gpointer)
{
    GObject* shown = static_cast<GObject*>(g_value_get_object(&parameters[0]));
    if (GTK_IS_ABOUT_DIALOG(shown))
        gtk_window_set_position(GTK_WINDOW(shown), GTK_WIN_POS_CENTER);
    return TRUE;
}

} // namespace

void ShowAboutBox(const wxAboutDialogInfo& info, const wxString& iconFile)
{
    wxAboutDialogInfo withLogo = info;
    // Read as the window's icon is, its list of images checked first. A
    // missing or unreadable icon file was told when the window was made.
    wxString problem;
    const wxIconBundle icons = ReadIconBundleFile(iconFile, problem);
    if (!icons.IsEmpty())
        withLogo.SetIcon(
            icons.GetIcon(wxSize(kLogoSize, kLogoSize), wxIconBundle::FALLBACK_NEAREST_LARGER));
    const guint show = g_signal_lookup("show", GTK_TYPE_WIDGET);
    const gulong hook = g_signal_add_emission_hook(show, 0, CentreAboutDialog, nullptr, nullptr);
    wxAboutBox(withLogo);
    g_signal_remove_emission_hook(show, hook);
}
