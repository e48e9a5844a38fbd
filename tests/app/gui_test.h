// Helpers for tests that run inside the application under a real display.
#pragma once

#include "frmmain.h"

// The application's main window.
frmMain* MainWindow();

// Lets the toolkit handle what is queued, so that the screen catches up.
void ProcessEvents();
