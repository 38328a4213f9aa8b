// frame_match: which picture of the pet's clips a screenshot of the pet window shows, for the
// end-to-end check that the window shows exactly the clip's current picture and nothing of the
// pictures before it.
//   frame_match --canvas W,H --background R,G,B [--ignore X,Y,W,H]... CLIP.mov... -- SHOT.png...
// Each clip's pictures (the PNG images a clip file holds) are drawn as the page draws them, scaled
// to the canvas's size with bilinear sampling, over the background colour; a shot shows the
// canvas from its top-left corner, whole or cut off by the screen's edges. For each shot it prints
// "SHOT CLIP#PICTURE MISMATCHED DRAWN": the closest picture, how many pixels of the shot differ
// from it by more than a rounding of the scaling could (pixels inside an --ignore rectangle, where
// the page draws over the picture, are left out), and how many of those a cut of the window cannot
// explain: a cut in the wrong place shows the desktop (the background colour) or the window's
// transparent pixels (black), anything else was drawn there. Exit status 2 on a usage or reading
// error.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// Differences up to this much in a colour channel come from scaling and rounding alone.
constexpr int kTolerance = 40;

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct Picture {
    std::string name;
    std::vector<std::uint8_t> rgb;  // over the background, at the canvas's size
    int width = 0;
};

bool decode(png_image& image, Image& out) {
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

bool read_png_file(const std::string& path, Image& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    return png_image_begin_read_from_file(&image, path.c_str()) && decode(image, out);
}

bool read_png_memory(const std::string& bytes, Image& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    return png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) &&
           decode(image, out);
}

// The PNG images of a clip file, in order: its samples are whole PNG files, each ending with the
// IEND chunk and its checksum.
std::vector<std::string> clip_images(const std::string& data) {
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    static const std::string end("IEND");
    std::vector<std::string> images;
    std::size_t at = data.find(signature);
    while (at != std::string::npos) {
        std::size_t stop = data.find(end, at);
        if (stop == std::string::npos) {
            break;
        }
        images.push_back(data.substr(at, stop + end.size() + 4 - at));
        at = data.find(signature, stop);
    }
    return images;
}

// `frame` scaled to width × height with bilinear sampling of its premultiplied colours (pixel
// centres aligned), then laid over the background.
std::vector<std::uint8_t> draw_over(const Image& frame, int width, int height,
                                    const std::uint8_t background[3]) {
    std::vector<float> premul(frame.rgba.size());
    for (std::size_t i = 0; i < frame.rgba.size(); i += 4) {
        float a = frame.rgba[i + 3] / 255.0f;
        for (int c = 0; c < 3; ++c) {
            premul[i + c] = frame.rgba[i + c] * a;
        }
        premul[i + 3] = a;
    }
    const auto at = [&](int x, int y, int c) {
        x = std::clamp(x, 0, frame.width - 1);
        y = std::clamp(y, 0, frame.height - 1);
        return premul[(static_cast<std::size_t>(y) * frame.width + x) * 4 + c];
    };
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        float sy = (y + 0.5f) * frame.height / height - 0.5f;
        int y0 = static_cast<int>(std::floor(sy));
        float fy = sy - y0;
        for (int x = 0; x < width; ++x) {
            float sx = (x + 0.5f) * frame.width / width - 0.5f;
            int x0 = static_cast<int>(std::floor(sx));
            float fx = sx - x0;
            float v[4];
            for (int c = 0; c < 4; ++c) {
                v[c] = (at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx) * (1 - fy) +
                       (at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx) * fy;
            }
            for (int c = 0; c < 3; ++c) {
                float value = v[c] + background[c] * (1 - v[3]);
                out[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
            }
        }
    }
    return out;
}

bool near(const std::uint8_t* pixel, const std::uint8_t colour[3]) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(pixel[c] - colour[c]) > kTolerance) {
            return false;
        }
    }
    return true;
}

// The mismatched pixels of `shot` against `picture`; with `cut_colours` (the background and
// black), only those of neither colour.
long mismatched(const Image& shot, const Picture& picture, const std::vector<Rect>& ignored,
                long give_up, const std::uint8_t (*cut_colours)[3] = nullptr) {
    long count = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * shot.width + x;
            std::size_t j = static_cast<std::size_t>(y) * picture.width + x;
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(shot.rgba[i * 4 + c] - picture.rgb[j * 3 + c]));
            }
            if (worst > kTolerance && std::none_of(ignored.begin(), ignored.end(),
                                                   [&](const Rect& r) { return r.holds(x, y); })) {
                if (cut_colours && (near(&shot.rgba[i * 4], cut_colours[0]) ||
                                    near(&shot.rgba[i * 4], cut_colours[1]))) {
                    continue;
                }
                if (++count > give_up) {
                    return count;
                }
            }
        }
    }
    return count;
}

bool parse_ints(const std::string& text, std::vector<int>& out, std::size_t count) {
    out.clear();
    std::size_t at = 0;
    while (out.size() < count) {
        std::size_t used = 0;
        try {
            out.push_back(std::stoi(text.substr(at), &used));
        } catch (...) {
            return false;
        }
        at += used;
        if (out.size() < count) {
            if (at >= text.size() || text[at] != ',') {
                return false;
            }
            ++at;
        }
    }
    return at == text.size();
}

int usage() {
    std::cerr << "usage: frame_match [--ignore X,Y,W,H]... --background R,G,B CLIP.mov... -- "
                 "SHOT.png...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Rect> ignored;
    std::vector<int> background, canvas;
    std::vector<std::string> clips, shots;
    bool after_dash = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::vector<int> v;
        if (after_dash) {
            shots.push_back(arg);
        } else if (arg == "--") {
            after_dash = true;
        } else if (arg == "--ignore" && i + 1 < argc && parse_ints(argv[++i], v, 4)) {
            ignored.push_back({v[0], v[1], v[2], v[3]});
        } else if (arg == "--background" && i + 1 < argc && parse_ints(argv[++i], background, 3)) {
        } else if (arg == "--canvas" && i + 1 < argc && parse_ints(argv[++i], canvas, 2)) {
        } else if (arg.rfind("--", 0) == 0) {
            return usage();
        } else {
            clips.push_back(arg);
        }
    }
    if (background.size() != 3 || canvas.size() != 2 || clips.empty() || shots.empty()) {
        return usage();
    }
    const std::uint8_t bg[3] = {static_cast<std::uint8_t>(background[0]),
                                static_cast<std::uint8_t>(background[1]),
                                static_cast<std::uint8_t>(background[2])};

    std::vector<Image> shot_images(shots.size());
    for (std::size_t s = 0; s < shots.size(); ++s) {
        if (!read_png_file(shots[s], shot_images[s])) {
            std::cerr << "frame_match: cannot read " << shots[s] << "\n";
            return 2;
        }
        if (shot_images[s].width > canvas[0] || shot_images[s].height > canvas[1]) {
            std::cerr << "frame_match: " << shots[s] << " is larger than the canvas\n";
            return 2;
        }
    }
    std::vector<Picture> pictures;
    for (const std::string& clip : clips) {
        std::ifstream in(clip, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> images = clip_images(data);
        if (!in || images.empty()) {
            std::cerr << "frame_match: no pictures in " << clip << "\n";
            return 2;
        }
        std::string name = clip.substr(clip.find_last_of('/') + 1);
        for (std::size_t f = 0; f < images.size(); ++f) {
            Image frame;
            if (!read_png_memory(images[f], frame)) {
                std::cerr << "frame_match: picture " << f << " of " << clip << " unreadable\n";
                return 2;
            }
            pictures.push_back({name + "#" + std::to_string(f),
                                draw_over(frame, canvas[0], canvas[1], bg), canvas[0]});
        }
    }
    for (std::size_t s = 0; s < shots.size(); ++s) {
        long best = std::numeric_limits<long>::max();
        const Picture* closest = nullptr;
        for (const Picture& p : pictures) {
            long count = mismatched(shot_images[s], p, ignored, best);
            if (count < best) {
                best = count;
                closest = &p;
            }
        }
        const std::uint8_t cut_colours[2][3] = {{bg[0], bg[1], bg[2]}, {0, 0, 0}};
        long drawn = mismatched(shot_images[s], *closest, ignored, std::numeric_limits<long>::max(),
                                cut_colours);
        std::cout << shots[s] << " " << closest->name << " " << best << " " << drawn << "\n";
    }
    return 0;
}
