// The prompt for a line of text, as the toolkit's wxGetTextFromUser asks,
// but with the answer's given start kept: the caret stands after it and
// nothing is selected, so that what the user types adds to it.
#pragma once

#include <wx/string.h>
#include <wx/defs.h>

class wxWindow;

// Shows the toolkit's text-entry dialog modally with the same arguments as
// wxGetTextFromUser; gives the text when OK ends it, the empty text otherwise.
wxString PromptForText(const wxString& message, const wxString& caption,
                       const wxString& defaultValue, wxWindow* parent, wxCoord x, wxCoord y,
                       bool centre);
