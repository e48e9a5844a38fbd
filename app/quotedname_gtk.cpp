#include "quotedname.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

bool LocaleSpeaksUtf8()
{
    // Asked of a locale object of its own: the process's locale is the
    // toolkit's, which may have fallen back to "C" where the language's own
    // locale is not installed, and setting it would race the threads that
    // read it.
    static const bool utf8 = [] {
        const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
        if (locale == locale_t(nullptr))
            return false;
        const char* codeset = nl_langinfo_l(CODESET, locale);
        const bool is = codeset != nullptr
            && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
        freelocale(locale);
        return is;
    }();
    return utf8;
}
