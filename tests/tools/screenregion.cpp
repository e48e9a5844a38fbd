// Takes a rectangle of the screen as the X server shows it, into a PPM image,
// or tells how much of it has changed since such an image was taken.
// Usage: screenregion X Y WIDTH HEIGHT FILE            writes FILE
//        screenregion X Y WIDTH HEIGHT FILE --differs  prints the percentage
//   of the rectangle's pixels unlike FILE's: FILE is an image of the same
//   rectangle, or of a larger one from the screen's top left corner (the
//   whole screen) of which this rectangle is compared.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The rectangle's pixels as 8-bit RGB triples, row by row.
std::string Grab(Display* display, int x, int y, int width, int height)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, width, height,
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::string pixels;
    pixels.reserve(std::size_t(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            pixels += char((pixel & image->red_mask) >> 16);
            pixels += char((pixel & image->green_mask) >> 8);
            pixels += char(pixel & image->blue_mask);
        }
    }
    XDestroyImage(image);
    return pixels;
}

} // namespace

int main(int argc, char** argv)
{
    const bool differs = argc == 7 && std::strcmp(argv[6], "--differs") == 0;
    if (argc != 6 && !differs) {
        std::fprintf(stderr, "usage: screenregion X Y WIDTH HEIGHT FILE [--differs]\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || width <= 0 || height <= 0) {
        std::fprintf(stderr, "screenregion: no display, or an empty rectangle\n");
        return 1;
    }
    const std::string pixels = Grab(display, x, y, width, height);
    XCloseDisplay(display);
    if (pixels.empty()) {
        std::fprintf(stderr, "screenregion: the rectangle is not on the screen\n");
        return 1;
    }
    const std::string head =
        "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";

    if (!differs) {
        std::ofstream(argv[5], std::ios::binary) << head << pixels;
        return 0;
    }
    std::ifstream file(argv[5], std::ios::binary);
    std::string magic;
    int fileWidth = 0, fileHeight = 0, depth = 0;
    file >> magic >> fileWidth >> fileHeight >> depth;
    file.get();
    const std::string before{std::istreambuf_iterator<char>(file), {}};
    const bool same = fileWidth == width && fileHeight == height;
    if (magic != "P6" || depth != 255 || before.size() != std::size_t(fileWidth) * fileHeight * 3
        || (!same && (x + width > fileWidth || y + height > fileHeight))) {
        std::fprintf(stderr, "screenregion: %s holds no image of this rectangle\n", argv[5]);
        return 1;
    }
    std::size_t changed = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::size_t now = (std::size_t(row) * width + column) * 3;
            const std::size_t then = same ? now
                                          : (std::size_t(y + row) * fileWidth + x + column) * 3;
            changed += pixels.compare(now, 3, before, then, 3) != 0;
        }
    }
    std::printf("%zu\n", changed * 100 / (std::size_t(width) * height));
    return 0;
}
