// Prints the pointer's cursor as the X server shows it over the middle of a
// window: its size, hot spot and a checksum of its pixels. It moves the
// pointer there first. Usage: cursorshape WINDOW-ID
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cursorshape WINDOW-ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cursorshape: cannot open the display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        std::fprintf(stderr, "cursorshape: no window %s\n", argv[1]);
        return 1;
    }
    XWarpPointer(display, None, window, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
    XSync(display, False);

    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        std::fprintf(stderr, "cursorshape: the server gives no cursor image\n");
        return 1;
    }
    // FNV-1a over the pixels; only equality matters.
    std::uint64_t sum = 14695981039346656037u;
    for (int i = 0; i < image->width * image->height; ++i) {
        sum ^= static_cast<std::uint32_t>(image->pixels[i]);
        sum *= 1099511628211u;
    }
    std::printf("%dx%d+%d+%d %016llx\n", image->width, image->height, image->xhot, image->yhot,
                static_cast<unsigned long long>(sum));
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
