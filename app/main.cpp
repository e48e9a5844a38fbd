#include "quarvelapp.h"

wxIMPLEMENT_APP(QuarvelApp);
