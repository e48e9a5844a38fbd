// The program's entry on Windows. The toolkit's own WinMain takes the command
// line from the system in UTF-16, so no decoding of ours is needed there.
#include "quarvelapp.h"

wxIMPLEMENT_APP(QuarvelApp);
