/*
 * Looks each character up by code point in GLib's Unicode tables, keeping no state.
 */
#include "unicodeclass.h"

#include <glib.h>

bool IsCombiningMark(wxUniChar c)
{
    return g_unichar_ismark(static_cast<gunichar>(c.GetValue()));
}

bool MayBreakAfter(wxUniChar c)
{
    switch (g_unichar_break_type(static_cast<gunichar>(c.GetValue()))) {
    case G_UNICODE_BREAK_SPACE:
    case G_UNICODE_BREAK_ZERO_WIDTH_SPACE:
    case G_UNICODE_BREAK_AFTER:
    case G_UNICODE_BREAK_HYPHEN:
    case G_UNICODE_BREAK_IDEOGRAPHIC:
    case G_UNICODE_BREAK_CONDITIONAL_JAPANESE_STARTER:
    case G_UNICODE_BREAK_COMPLEX_CONTEXT:
        return true;
    // Letters end here, and so does U+00A0, whose class is non-breaking glue, not space.
    default:
        return false;
    }
}
