#include "quotedname.h"

bool LocaleSpeaksUtf8()
{
    // Names are UTF-16, so always text; PrintForUser writes them in the code
    // page where it can spell them.
    return true;
}
