// The toolkit's own command-line options, which it takes out of the
// arguments itself once it starts.
#pragma once

#include <wx/string.h>

// How many arguments, from `argument` on, make one of the toolkit's own
// options: 0 when it is none, 1 for an option alone or written with its
// value ("--display=:1"), 2 for an option whose value is the next argument
// ("--display :1").
int ToolkitOptionArguments(const wxString& argument);
