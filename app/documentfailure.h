// The line on standard error that tells why a document could not be shown.
#pragma once

#include "tika.h"

#include <wx/string.h>

#include <string>

// The window shows nothing of a failed document: it keeps its title and its
// text. A user who started the program from a terminal is told there, in
// one line in the user's language, naming the document as it was given
// (`name`: its bytes, quoted as QuotedName quotes them) and why, in a few
// words: the engine's reason `why`, which is all that is asked. Gives the
// empty text where nothing is to be told: an extraction stopped because the
// program is ending.
wxString DocumentFailureLine(const std::string& name, Tika::Failure why);

// Prints DocumentFailureLine on standard error.
void TellDocumentFailure(const std::string& name, Tika::Failure why);
