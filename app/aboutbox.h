// The About box, shown the platform's way.
#pragma once

class wxAboutDialogInfo;
class wxString;

// Shows the toolkit's About box for `info`, centred on the screen. Under GTK
// its logo is the program's icon, read from the icon file at `iconFile`: GTK's
// About box shows a "missing image" sign where no logo is given. Under
// Windows the box stays the toolkit's simple one, a message box, which it
// would not be with a logo.
void ShowAboutBox(const wxAboutDialogInfo& info, const wxString& iconFile);
