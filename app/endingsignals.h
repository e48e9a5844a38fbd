// Ending the program on the signals that ask a program to end: SIGTERM (a
// session that ends, kill), SIGHUP (a closed terminal), SIGINT (Ctrl+C) and
// SIGQUIT (Ctrl+\). The Java VM, left to itself, takes them when it starts,
// and on one it ends the process from a thread of its own while the window
// may be in the middle of drawing; so it is told to leave them alone, and
// they end the program as its close button does, on the GUI thread. SIGQUIT
// would otherwise end it with a core dump of the whole VM (hundreds of
// megabytes) and leave the VM's temporary folder behind; the thread dump
// that the VM gives on it when it keeps the signal is for Java developers,
// and useless to a user who pressed Ctrl+\ to quit. Windows has no such
// signals: there this does nothing.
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

    // Until the signals are taken over, SIGQUIT ends the program as the
    // others do by default, with its signal's status, and without a core
    // dump. Call as the program starts, before any other thread runs. A
    // SIGQUIT that the process ignores stays ignored.
    static void EndOnEarlyQuit();

    // Whether one of the signals has come. Safe on any thread, so that a
    // guard can stop the extraction that holds the GUI thread.
    static bool Came();
};
