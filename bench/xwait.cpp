// Starts a GUI program and times it from outside, as a user sees it: from the
// moment before it is started to the moment its first top-level window is
// mapped (or a top-level window carries a given title), and on to the moment
// the process has gone quiet, using no CPU for 100 ms. Then ends it.
//
// Usage: xwait map -- COMMAND [ARG...]
//        xwait title TITLE -- COMMAND [ARG...]
// Prints "EVENT_MS IDLE_MS CPU_MS RSS_KB" on standard output, or fails after
// 60 seconds: CPU_MS is the CPU time the process (all its threads) had used by
// the time it went quiet, which a busy machine disturbs less than the clock,
// and RSS_KB its resident memory then.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string WindowName(Display* display, Window window)
{
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netWmName, 0, 4096, False, utf8, &type, &format, &count,
                           &after, &data) == Success && data != nullptr && count > 0) {
        name.assign(reinterpret_cast<char*>(data), count);
    } else {
        char* plain = nullptr;
        if (XFetchName(display, window, &plain) && plain != nullptr) {
            name = plain;
            XFree(plain);
        }
    }
    if (data != nullptr)
        XFree(data);
    return name;
}

// CPU time of the whole process, in clock ticks.
long CpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = all.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
            stime = std::stol(field);
    }
    return utime + stime;
}

// Resident memory of the process, in kB.
long ResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    int arg = 1;
    std::string title;
    bool byTitle = false;
    if (arg < argc && std::strcmp(argv[arg], "map") == 0) {
        ++arg;
    } else if (arg + 1 < argc && std::strcmp(argv[arg], "title") == 0) {
        byTitle = true;
        title = argv[arg + 1];
        arg += 2;
    } else {
        std::fprintf(stderr, "usage: xwait map|title TITLE -- COMMAND [ARG...]\n");
        return 2;
    }
    if (arg < argc && std::strcmp(argv[arg], "--") == 0)
        ++arg;
    if (arg >= argc) {
        std::fprintf(stderr, "xwait: no command\n");
        return 2;
    }

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xwait: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[arg], argv + arg);
        std::perror(argv[arg]);
        _exit(127);
    }

    double eventMs = -1;
    const int fd = ConnectionNumber(display);
    while (eventMs < 0 && MillisecondsSince(start) < 60000) {
        if (XPending(display) == 0) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(fd, &readable);
            timeval wait = {0, 100000};
            select(fd + 1, &readable, nullptr, nullptr, &wait);
            if (waitpid(child, nullptr, WNOHANG) == child) {
                std::fprintf(stderr, "xwait: the program ended before its window came\n");
                return 1;
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && byTitle) {
            XSelectInput(display, event.xcreatewindow.window, PropertyChangeMask);
        } else if (event.type == MapNotify && !event.xmap.override_redirect) {
            if (!byTitle || WindowName(display, event.xmap.window) == title)
                eventMs = MillisecondsSince(start);
        } else if (event.type == PropertyNotify && byTitle) {
            if (WindowName(display, event.xproperty.window) == title)
                eventMs = MillisecondsSince(start);
        }
    }

    double idleMs = -1;
    long idleTicks = -1;
    long residentKb = -1;
    if (eventMs >= 0) {
        long last = CpuTicks(child);
        double quietSince = MillisecondsSince(start);
        while (MillisecondsSince(start) < eventMs + 20000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const long now = CpuTicks(child);
            const double at = MillisecondsSince(start);
            if (now != last) {
                last = now;
                quietSince = at;
            } else if (at - quietSince >= 100) {
                idleMs = std::max(quietSince, eventMs);
                idleTicks = now;
                residentKb = ResidentKb(child);
                break;
            }
        }
    }

    kill(child, SIGTERM);
    for (int i = 0; i < 100 && waitpid(child, nullptr, WNOHANG) != child; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);

    if (eventMs < 0) {
        std::fprintf(stderr, "xwait: no window after 60 s\n");
        return 1;
    }
    std::printf("%.1f %.1f %.0f %ld\n", eventMs, idleMs,
                idleTicks < 0 ? -1.0 : idleTicks * 1000.0 / sysconf(_SC_CLK_TCK), residentKb);
    return 0;
}
