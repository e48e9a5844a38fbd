// The name by which screen readers and other assistive technologies know a
// control.
#pragma once

class wxString;
class wxWindow;

// Names `control` `name` for assistive technologies, which announce a
// control by its role and name: the text view unnamed would be read as
// "text" alone. Under GTK the name is the text view's ATK name, which AT-SPI
// passes on. On Windows the toolkit is built without its accessibility
// support, and this does nothing.
void SetAccessibleName(wxWindow* control, const wxString& name);
