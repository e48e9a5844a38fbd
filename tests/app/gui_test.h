// Helpers for tests that run inside the application under a real display.
#pragma once

#include "frmmain.h"

class wxTextCtrl;

// The application's main window, and its text view.
frmMain* MainWindow();
wxTextCtrl* TextView();

// The path of a document fixture.
wxString Fixture(const char* name);

// Lets the toolkit handle what is queued, so that the screen catches up.
void ProcessEvents();
