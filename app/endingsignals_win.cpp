/*
 * Drops the callback without storing it, so nothing here calls it.
 */
#include "endingsignals.h"

EndingSignals::EndingSignals(std::function<bool()>) {}

EndingSignals::~EndingSignals() = default;

void EndingSignals::EndOnEarlyQuit() {}

bool EndingSignals::Came()
{
    return false;
}
