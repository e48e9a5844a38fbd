#include "toplevel.h"

// Windows sizes and places a window before it is shown.
void LayOutBeforeFirstShow(wxTopLevelWindow&)
{
}
