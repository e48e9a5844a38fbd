// Getting a new top-level window (the main window, a dialog) onto the screen
// whole, where its own size and position say.
#pragma once

class wxTopLevelWindow;

// Call before the window is first shown. Under GTK with a window manager,
// the toolkit realizes a new window at GTK's placeholder size of 1 x 1 and
// waits for the manager to tell it the frame's size before showing it; GTK
// then lays the window out at 1 x 1 once, which its menu bar and scrolled
// views complain of on standard error, and the manager is asked to place
// the window at 0, 0 rather than where it was centred. Laying the window out
// at its own size first avoids both. Elsewhere it does nothing.
void LayOutBeforeFirstShow(wxTopLevelWindow& window);
