// Ending the program on the signals that ask a program to end: SIGTERM (a
// session that ends, kill), SIGHUP (a closed terminal) and SIGINT (Ctrl+C).
// The Java VM takes them for itself when it starts, and on one it ends the
// process from a thread of its own while the window may be in the middle of
// drawing. Taken back, they end the program as its close button does, on the
// GUI thread. Windows has no such signals: there this does nothing.
#pragma once

#include <functional>

class EndingSignals
{
public:
    // From now on these signals call `end` on the GUI thread, from the event
    // loop, and the handlers do nothing else. A signal that the process
    // ignores stays ignored. `end` gives false when it
    // cannot end the program yet; it is then asked again a moment later.
    // Make it once the Java VM is running, since that is what it takes the
    // signals from. One at a time in a process.
    explicit EndingSignals(std::function<bool()> end);
    // `end` is never called after this; a signal that comes later is
    // ignored, as the program is ending by then.
    ~EndingSignals();
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // Whether one of the signals has come. Safe on any thread, so that a
    // guard can stop the extraction that holds the GUI thread.
    static bool Came();
};
