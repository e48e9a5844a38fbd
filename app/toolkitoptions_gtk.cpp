// GTK's own options, as gtk_init takes them out of the arguments: those of
// GTK's option group, and GDK's --display.
#include "toolkitoptions.h"

int ToolkitOptionArguments(const wxString& argument)
{
    static const char* const withValue[] = {"--display", "--class", "--name", "--gtk-module"};
    if (argument == "--g-fatal-warnings")
        return 1;
    for (const char* option : withValue) {
        if (argument == option)
            return 2;
        if (argument.StartsWith(wxString(option) + "="))
            return 1;
    }
    return 0;
}
