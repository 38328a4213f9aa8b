// screen_probe: reads a rectangle of the screen (the root window of $DISPLAY), for end-to-end tests
// that check what a user sees.
//   screen_probe save FILE X Y W H     keeps the rectangle's pixels in FILE (raw RGB)
//   screen_probe drawn FILE X Y W H    prints the box around the pixels that differ from FILE and
//                                      are not black, as "X0 Y0 X1 Y1" (inclusive, screen
//                                      coordinates), or "none"
// Black is left out because a transparent window without a compositing manager shows black where
// nothing is drawn. Exit status 2 on a usage or display error.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The rectangle's pixels as 0xRRGGBB, row by row; empty on failure.
std::vector<unsigned long> grab(const Rect& r) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return {};
    }
    std::vector<unsigned long> pixels;
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), r.x, r.y, static_cast<unsigned>(r.w),
                  static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
    if (image) {
        pixels.reserve(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h));
        for (int y = 0; y < r.h; ++y) {
            for (int x = 0; x < r.w; ++x) {
                pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFFul);
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixels;
}

unsigned long saved_pixel(const std::string& saved, std::size_t i) {
    const auto byte = [&](std::size_t k) {
        return static_cast<unsigned long>(static_cast<unsigned char>(saved[3 * i + k]));
    };
    return byte(0) << 16 | byte(1) << 8 | byte(2);
}

int usage() {
    std::cerr << "usage: screen_probe save|drawn FILE X Y W H\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        return usage();
    }
    const std::string command = argv[1];
    const std::string file = argv[2];
    const Rect r{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
    if (r.w <= 0 || r.h <= 0 || (command != "save" && command != "drawn")) {
        return usage();
    }
    const std::vector<unsigned long> now = grab(r);
    if (now.empty()) {
        std::cerr << "screen_probe: cannot read the screen\n";
        return 2;
    }
    if (command == "save") {
        std::ofstream out(file, std::ios::binary);
        for (unsigned long p : now) {
            const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                                 static_cast<char>(p)};
            out.write(rgb, 3);
        }
        return out ? 0 : 2;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (saved.size() != now.size() * 3) {
        std::cerr << "screen_probe: " << file << " holds another rectangle\n";
        return 2;
    }
    int x0 = r.w, y0 = r.h, x1 = -1, y1 = -1;
    for (int y = 0; y < r.h; ++y) {
        for (int x = 0; x < r.w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(r.w) +
                                  static_cast<std::size_t>(x);
            if (now[i] != 0 && now[i] != saved_pixel(saved, i)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        std::cout << "none\n";
    } else {
        std::cout << r.x + x0 << ' ' << r.y + y0 << ' ' << r.x + x1 << ' ' << r.y + y1 << '\n';
    }
    return 0;
}
