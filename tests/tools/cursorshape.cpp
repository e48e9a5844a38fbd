// Prints the pointer's cursor as the X server shows it over a point of a
// window (its middle unless X and Y are given, from its top-left corner):
// its size, hot spot, a checksum of its pixels and its name in the cursor
// theme ("watch", "left_ptr", "text"; "-" when it has none). It moves the
// pointer there first. Usage: cursorshape WINDOW-ID [X Y]
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The name of the theme's cursor that `image` is a frame of, among those a
// program is likely to show. An animated cursor, the busy one, carries its
// name on the whole, while the server shows one frame of it at a time.
const char* ThemeName(Display* display, const XFixesCursorImage* image)
{
    static const char* const names[] = {"watch", "left_ptr", "text", "xterm", "progress", "wait",
                                        "dnd-none", "dnd-move", "dnd-copy", "grabbing"};
    for (const char* name : names) {
        XcursorImages* frames = XcursorLibraryLoadImages(name, XcursorGetTheme(display),
                                                         XcursorGetDefaultSize(display));
        bool same = false;
        for (int i = 0; frames != nullptr && i < frames->nimage && !same; ++i) {
            const XcursorImage* frame = frames->images[i];
            same = int(frame->width) == image->width && int(frame->height) == image->height;
            for (int p = 0; same && p < image->width * image->height; ++p)
                same = static_cast<std::uint32_t>(image->pixels[p]) == frame->pixels[p];
        }
        XcursorImagesDestroy(frames);
        if (same)
            return name;
    }
    return "-";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: cursorshape WINDOW-ID [X Y]\n");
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
    const int x = argc == 4 ? std::atoi(argv[2]) : attributes.width / 2;
    const int y = argc == 4 ? std::atoi(argv[3]) : attributes.height / 2;
    XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
    XSync(display, False);
    // The server takes the cursor of the window under the pointer when it
    // next processes input, a moment after the warp itself.
    usleep(100000);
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
    const char* name =
        image->name != nullptr && image->name[0] != '\0' ? image->name : ThemeName(display, image);
    std::printf("%dx%d+%d+%d %016llx %s\n", image->width, image->height, image->xhot,
                image->yhot, static_cast<unsigned long long>(sum), name);
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
