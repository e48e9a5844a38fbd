// Windows knows the character classes through GetStringTypeW, for the
// characters of the Basic Multilingual Plane; it has no line-break classes,
// so the breaks after spaces, hyphens, kana and ideographs and inside the
// scripts written without spaces are named here.
#include "unicodeclass.h"

#include <windows.h>

namespace {

WORD TypeOf(DWORD infoType, wxUniChar c)
{
    WORD type = 0;
    if (c.GetValue() > 0xFFFF)
        return 0;
    const wchar_t unit = static_cast<wchar_t>(c.GetValue());
    if (!GetStringTypeW(infoType, &unit, 1, &type))
        return 0;
    return type;
}

} // namespace

bool IsCombiningMark(wxUniChar c)
{
    return (TypeOf(CT_CTYPE3, c) & (C3_NONSPACING | C3_VOWELMARK)) != 0;
}

bool MayBreakAfter(wxUniChar c)
{
    const wxUint32 code = c.GetValue();
    if (code == 0x200B || code == '-' || code == 0x2010)
        return true;
    // Thai, Lao, Myanmar and Khmer break between words that only a
    // dictionary tells apart: any place will do for a line that long.
    if ((code >= 0x0E00 && code <= 0x0EFF) || (code >= 0x1000 && code <= 0x109F) ||
        (code >= 0x1780 && code <= 0x17FF))
        return true;
    if ((TypeOf(CT_CTYPE1, c) & C1_SPACE) != 0 && code != 0xA0)
        return true;
    return (TypeOf(CT_CTYPE3, c) & (C3_IDEOGRAPH | C3_HIRAGANA | C3_KATAKANA)) != 0;
}
