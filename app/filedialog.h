// How the Open File dialog starts.
#pragma once

class wxFileDialog;

// Makes `dialog` start with no file chosen, so that Enter alone opens
// nothing; the user picks a file or types a name. Call before ShowModal.
void ChooseNothingBeforehand(wxFileDialog& dialog);
