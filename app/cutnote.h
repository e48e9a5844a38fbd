// The line of the program's own that ends a text cut at the engine's limit.
#pragma once

#include <wx/string.h>

// Says, in the user's language, that the text is cut after its first
// `characters` characters, the number written as the user's locale writes
// numbers; where the locale sets no way (the C locale, whose texts are the
// program's own English), its digits are grouped as English groups them.
wxString CutNote(long characters);
