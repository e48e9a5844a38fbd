// How the Open File dialog starts.
#pragma once

class wxFileDialog;

// Makes `dialog` start with no file chosen, nor shown as chosen, so that
// Enter alone opens nothing; the user picks a file or types a name. Call
// before ShowModal.
void ChooseNothingBeforehand(wxFileDialog& dialog);

// Takes the folder the program runs in, its run folder, out of the places
// that `dialog` offers: it holds the program, not the user's documents.
// Call before ShowModal.
void LeaveOutRunFolder(wxFileDialog& dialog);
