#include "endingsignals.h"

EndingSignals::EndingSignals(std::function<bool()>) {}

EndingSignals::~EndingSignals() = default;

bool EndingSignals::Came()
{
    return false;
}
