// The handlers only set a flag and write a byte to a pipe (both safe in a
// signal handler); GLib's main loop watches the pipe and calls the program
// on the GUI thread.
#include "endingsignals.h"

#include <wx/app.h>

#include <glib-unix.h>
#include <glib.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
// How soon `end` is asked again when it could not end the program yet.
constexpr guint kRetryMilliseconds = 100;

std::atomic<bool> g_came{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read and written in a signal handler");
// The pipe's write end, for the handler; made once, kept until the process ends.
int g_wakeUpWrite = -1;

// What to call, and the GLib sources that call it; on the GUI thread only.
std::function<bool()>* g_end = nullptr;
guint g_watch = 0;
guint g_retry = 0;
bool g_ended = false; // `end` has ended the program: it is not called again

extern "C" void OnEndingSignal(int)
{
    const int savedErrno = errno;
    g_came.store(true);
    const char byte = 0;
    // A full pipe already holds a wake-up: the byte is not needed.
    const ssize_t written = write(g_wakeUpWrite, &byte, 1);
    static_cast<void>(written);
    errno = savedErrno;
}

// SIGQUIT's default would dump the process's core: the status alone, as the
// default of the other three gives it.
extern "C" void EndOnQuit(int)
{
    _exit(128 + SIGQUIT);
}

gboolean TryToEnd(gpointer)
{
    if (g_end != nullptr && !g_ended) {
        g_ended = (*g_end)();
        // The toolkit finishes what `end` began (a window destroyed, a
        // dialog's loop left) when it next goes idle, which this wake-up,
        // unknown to it, does not bring about by itself.
        wxWakeUpIdle();
    }
    if (g_end == nullptr || g_ended) {
        g_retry = 0;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

gboolean OnWakeUp(gint fd, GIOCondition, gpointer)
{
    char bytes[64];
    while (read(fd, bytes, sizeof bytes) > 0) {
    }
    if (g_retry == 0 && TryToEnd(nullptr) == G_SOURCE_CONTINUE)
        g_retry = g_timeout_add(kRetryMilliseconds, TryToEnd, nullptr);
    return G_SOURCE_CONTINUE;
}

} // namespace

EndingSignals::EndingSignals(std::function<bool()> end)
{
    static int wakeUp[2] = {-1, -1};
    if (wakeUp[0] < 0 && pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_wakeUpWrite = wakeUp[1];
    g_end = new std::function<bool()>(std::move(end));
    g_ended = false;
    g_watch = g_unix_fd_add(wakeUp[0], G_IO_IN, OnWakeUp, nullptr);

    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals) {
        // A signal the program was started to ignore (nohup, a background
        // job of a shell) stays ignored, as the VM leaves it.
        struct sigaction current = {};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        sigaction(number, &action, nullptr);
    }
}

EndingSignals::~EndingSignals()
{
    if (g_retry != 0)
        g_source_remove(g_retry);
    if (g_watch != 0)
        g_source_remove(g_watch);
    g_retry = 0;
    g_watch = 0;
    delete g_end;
    g_end = nullptr;
}

void EndingSignals::EndOnEarlyQuit()
{
    struct sigaction current = {};
    if (sigaction(SIGQUIT, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
        return;
    struct sigaction action = {};
    action.sa_handler = EndOnQuit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGQUIT, &action, nullptr);
}

bool EndingSignals::Came()
{
    return g_came.load();
}
