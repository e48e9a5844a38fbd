// Prints what the shell's character classes say under Windows of a few
// characters, one line each, for wine_app.sh to compare with what GLib says
// of them under Linux.
#include "unicodeclass.h"

#include <cstdio>

int main()
{
    const unsigned codes[] = {'a',    ' ',    '-',    0x00A0, 0x0301, 0x093F, 0x20DD,
                              0x3042, 0x30A2, 0x4E00, 0x0E01, 0x200B, 0x1F600};
    for (unsigned code : codes)
        std::printf("U+%04X mark %d break %d\n", code, IsCombiningMark(wxUniChar(code)) ? 1 : 0,
                    MayBreakAfter(wxUniChar(code)) ? 1 : 0);
    return 0;
}
