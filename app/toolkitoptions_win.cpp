// The toolkit takes no options of its own on Windows.
#include "toolkitoptions.h"

int ToolkitOptionArguments(const wxString&)
{
    return 0;
}
