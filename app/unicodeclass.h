// What Unicode's character database says of a character, as the platform's
// own libraries know it (GLib under GTK).
#pragma once

#include <wx/unichar.h>

// A combining mark (general category Mn, Mc or Me).
bool IsCombiningMark(wxUniChar c);

// Whether a line may break after `c` by Unicode's line-breaking rules:
// after a space or a hyphen, between ideographs, inside Thai. Only the
// common cases: a run that has none of them is one that cannot be wrapped.
bool MayBreakAfter(wxUniChar c);
