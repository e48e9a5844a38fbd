/*
 * Takes any control, even null, since neither argument is read.
 */
#include "accessiblename.h"

void SetAccessibleName(wxWindow*, const wxString&)
{
}
