/*
 * Implements a view position that keeps no state and ignores its control.
 */
#include "viewposition.h"

struct ViewPosition::State
{
};

ViewPosition::ViewPosition(wxTextCtrl*) {}

ViewPosition::~ViewPosition() = default;
