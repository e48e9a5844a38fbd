#include "nativedialog.h"

// Windows sends the program no signal to end on, the only reason for ending
// a message box from the program.
bool CancelNativeDialog(wxDialog&)
{
    return false;
}
