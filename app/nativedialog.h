// Ending a dialog of the platform's own, such as a message box, from the
// program, as its cancel button would. The toolkit cannot end one itself: it
// waits in the platform's loop for the user's answer.
#pragma once

class wxDialog;

// Answers `dialog`, while it is shown modally, as cancelled. Gives false
// where that cannot be done (not the platform's own dialog, or a platform
// that offers no way).
bool CancelNativeDialog(wxDialog& dialog);
