#include "filedialog.h"

void ChooseNothingBeforehand(wxFileDialog&)
{
    // The common dialog of Windows starts with an empty file name and
    // nothing chosen when it is given none.
}

void LeaveOutRunFolder(wxFileDialog&)
{
    // The common dialog of Windows offers no entry for the working folder.
}
