/*
 * Builds the note around a number formatted by the locale, or grouped by hand where the locale
 * uses no thousands separator.
 */
#include "cutnote.h"

#include <wx/intl.h>
#include <wx/numformatter.h>

wxString CutNote(long characters)
{
    wxString number = wxNumberFormatter::ToString(characters);
    wxChar separator = 0;
    if (!wxNumberFormatter::GetThousandsSeparatorIfUsed(&separator)) {
        const wxString digits = wxString::Format("%ld", characters);
        number.clear();
        for (size_t i = 0; i < digits.length(); ++i) {
            // For 1234567 commas go before indexes 1 and 4, giving 1,234,567; -123456 gets none
            // after its sign.
            if (i > 0 && digits[i - 1] != '-' && (digits.length() - i) % 3 == 0)
                number += ',';
            number += digits[i];
        }
    }
    return wxString::Format(_("[The text is cut here, after its first %s characters.]"), number);
}
