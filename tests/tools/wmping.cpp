// Asks an X window whether its program answers, as a window manager does
// before it offers to kill a window that hangs: it sends _NET_WM_PING and
// waits for the program to send the ping back to the root window, which its
// event loop does only when it is free to read X events.
// Usage: wmping WINDOW-ID [SECONDS]
// Prints the milliseconds the answer took and exits 0, or exits 1 when no
// answer came within SECONDS (10 by default).
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/select.h>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: wmping WINDOW-ID [SECONDS]\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double seconds = argc == 3 ? std::atof(argv[2]) : 10.0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wmping: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    // The answer goes to the root window for its substructure's listeners.
    XSelectInput(display, root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // A timestamp of our own, to tell our answer from one to a window manager.
    const long stamp = 0x51A7 + long(std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFF);

    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = long(window);
    const auto start = std::chrono::steady_clock::now();
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);

    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const int fd = ConnectionNumber(display);
    while (elapsed() < seconds) {
        while (XPending(display) > 0) {
            XEvent reply;
            XNextEvent(display, &reply);
            if (reply.type == ClientMessage && reply.xclient.message_type == protocols
                && Atom(reply.xclient.data.l[0]) == ping && reply.xclient.data.l[1] == stamp) {
                std::printf("%.0f\n", elapsed() * 1000);
                XCloseDisplay(display);
                return 0;
            }
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait = {0, 50000};
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    XCloseDisplay(display);
    return 1;
}
