// The pet page finds a clip for every name its clip player can ask for, for every animal, in the
// build tree's resource folder, and a picture for every animal of the picker. Every frame keeps its
// drawing inside the part of the pet window that stays on screen at the window's default place.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/animation_state.h"

namespace fs = std::filesystem;

namespace {

const fs::path kResources = PONDRIK_RESOURCE_DIR;

struct AnimalFiles {
    const char* id;
    const char* picture;
};

constexpr AnimalFiles kAnimals[] = {
    {"alligator", "pondrik.png"},
    {"honey-badger", "honeybadger.png"},
    {"capybara", "capybara.png"},
    {"lobster", "lobster.png"},
};

std::string base_of(const std::string& state) {
    for (const char* base : {"coding", "idle", "writing", "reading"}) {
        if (state == std::string(base) + "-music") {
            return base;
        }
    }
    return state;
}

bool is_music_variant(const std::string& state) {
    return base_of(state) != state;
}

std::string loop_of(const std::string& state) {
    if (state == "chatting" || state == "work-chat") {
        return "chat";
    }
    return state == "music" ? "idle" : state;
}

std::vector<std::string> chain(const std::string& a, const std::string& b) {
    if (a == b) {
        return {};
    }
    if (base_of(a) == base_of(b)) {
        return {a + "-to-" + b};
    }
    std::vector<std::string> out;
    if (is_music_variant(a)) {
        out.push_back(a + "-to-" + base_of(a));
    }
    out.push_back(base_of(a) + "-to-" + base_of(b));
    if (is_music_variant(b)) {
        out.push_back(base_of(b) + "-to-" + b);
    }
    return out;
}

// Every clip name the clip player can ask for. Flow lists and tired lists are the user's, so flow
// clips are wanted for every base state and tired clips for every state that can tire.
std::set<std::string> requestable_clips() {
    std::vector<std::string> states(pondrik::kAnimationStateNames.begin(),
                                    pondrik::kAnimationStateNames.end());
    std::set<std::string> names = {"hello", "hatching", "dragging", "overuse", "browsing-tired"};
    for (const auto& a : states) {
        names.insert(loop_of(a));
        for (const auto& b : states) {
            auto clips = chain(a, b);
            if (clips.empty()) {
                clips.push_back(a + "-to-" + b);  // a forced change to the same state
            }
            names.insert(clips.begin(), clips.end());
        }
        const std::string base = base_of(a);
        names.insert({base + "-flow", base + "-to-flow"});
        if (is_music_variant(a)) {
            names.insert({a + "-flow", a + "-to-flow", base + "-flow-to-" + a + "-flow",
                          a + "-flow-to-" + base + "-flow"});
        }
    }
    for (const char* state : {"browsing", "chatting", "work-chat"}) {
        names.insert(loop_of(state) + "-to-tired");
    }
    for (const char* loop : {"break-stretching", "break-pace", "break-water"}) {
        names.insert(loop);
        names.insert(std::string("idle-to-") + loop);
    }
    return names;
}

std::string read_head(const fs::path& file, std::size_t bytes) {
    std::ifstream in(file, std::ios::binary);
    std::string head(bytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(bytes));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

std::string read_all(const fs::path& file) {
    return read_head(file, static_cast<std::size_t>(fs::file_size(file)));
}

// A QuickTime file whose video track holds PNG frames (the codec that keeps the alpha channel).
bool is_quicktime_png(const fs::path& file) {
    const std::string all = read_all(file);
    return all.size() > 12 && all.compare(4, 8, "ftypqt  ") == 0 &&
           all.find("stsd") != std::string::npos && all.find("png ") != std::string::npos;
}

// The PNG images inside a file, in order (each from its signature to the end of its IEND chunk).
std::vector<std::string> png_frames(const fs::path& file) {
    const std::string all = read_all(file);
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    std::vector<std::string> frames;
    for (std::size_t at = all.find(signature); at != std::string::npos;
         at = all.find(signature, at + 1)) {
        std::size_t pos = at + signature.size();
        while (pos + 12 <= all.size()) {
            const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(all[i]); };
            const std::size_t length = std::size_t{byte(pos)} << 24 |
                                       std::size_t{byte(pos + 1)} << 16 |
                                       std::size_t{byte(pos + 2)} << 8 | byte(pos + 3);
            const bool end = all.compare(pos + 4, 4, "IEND") == 0;
            pos += 12 + length;
            if (end) {
                frames.push_back(all.substr(at, pos - at));
                break;
            }
        }
    }
    return frames;
}

struct Rgba {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

std::optional<Rgba> decode(const std::string& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Rgba out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

}  // namespace

TEST(ClipNames, FollowThePlayersNamingRules) {
    const auto names = requestable_clips();
    // Names that the rules produce in worked examples: chains through base states, loop aliases in
    // tired clips, flow switches of music variants, break entries and same-state changes.
    for (const char* name :
         {"coding-music-to-coding", "coding-to-work-chat", "chatting-to-writing",
          "writing-to-writing-music", "browsing-to-work-chat", "coding-to-reading",
          "reading-to-reading-music", "chat-to-tired", "browsing-to-tired",
          "coding-flow-to-coding-music-flow", "coding-music-flow-to-coding-flow",
          "coding-music-to-flow", "idle-to-break-water", "coding-to-coding", "music-to-idle",
          "chat", "video-call", "idle-music", "sleeping-flow"}) {
        EXPECT_TRUE(names.count(name)) << name;
    }
    // Transitions are named after states, never after loop aliases.
    for (const char* name : {"chat-to-idle", "idle-to-chat", "chat-flow", "work-chat-to-tired"}) {
        EXPECT_FALSE(names.count(name)) << name;
    }
}

TEST(ClipFiles, EveryRequestableClipExistsForEveryAnimal) {
    const auto names = requestable_clips();
    for (const auto& animal : kAnimals) {
        const fs::path folder = kResources / "videos" / animal.id;
        std::vector<std::string> missing, unplayable;
        for (const auto& name : names) {
            const fs::path file = folder / (name + ".mov");
            if (!fs::is_regular_file(file)) {
                missing.push_back(name);
            } else if (!is_quicktime_png(file)) {
                unplayable.push_back(name);
            }
        }
        EXPECT_TRUE(missing.empty()) << animal.id << " lacks " << missing.size() << " clips, first "
                                     << (missing.empty() ? "" : missing.front());
        EXPECT_TRUE(unplayable.empty()) << animal.id << ": not a QuickTime file of PNG frames: "
                                        << (unplayable.empty() ? "" : unplayable.front());
    }
}

TEST(ClipFiles, NoClipThatNothingAsksFor) {
    const auto names = requestable_clips();
    for (const auto& animal : kAnimals) {
        const fs::path folder = kResources / "videos" / animal.id;
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const auto file = entry.path().filename();
            EXPECT_EQ(file.extension(), ".mov") << animal.id << "/" << file.string();
            EXPECT_TRUE(names.count(file.stem().string())) << animal.id << "/" << file.string();
        }
    }
}

// At its default place the 300-pixel pet window reaches 40 pixels past the screen's right and
// bottom edges: no frame may draw a pixel that reaches into that strip.
TEST(ClipFiles, DrawOnlyWhereTheWindowStaysOnScreen) {
    // Clips that show the same thing share their bytes; each is looked at once.
    std::set<std::size_t> seen;
    for (const auto& animal : kAnimals) {
        for (const auto& entry : fs::directory_iterator(kResources / "videos" / animal.id)) {
            const std::string clip =
                std::string(animal.id) + "/" + entry.path().filename().string();
            const auto frames = png_frames(entry.path());
            ASSERT_FALSE(frames.empty()) << clip;
            std::size_t hash = 0;
            for (const auto& frame : frames) {
                hash = hash * 31 + std::hash<std::string>{}(frame);
            }
            if (!seen.insert(hash).second) {
                continue;
            }
            for (std::size_t f = 0; f < frames.size(); ++f) {
                const auto image = decode(frames[f]);
                ASSERT_TRUE(image) << clip << " frame " << f;
                // Pixel columns and rows from here on reach past 260 of the window's 300 pixels.
                const std::uint32_t limit = image->width * 260 / 300;
                std::optional<std::pair<std::uint32_t, std::uint32_t>> strayed;
                for (std::uint32_t y = 0; y < image->height && !strayed; ++y) {
                    for (std::uint32_t x = y < limit ? limit : 0; x < image->width && !strayed;
                         ++x) {
                        if (image->pixels[(y * image->width + x) * 4 + 3] != 0) {
                            strayed = {x, y};
                        }
                    }
                }
                ASSERT_FALSE(strayed)
                    << clip << " frame " << f << " draws at " << strayed->first << ","
                    << strayed->second << " of " << image->width << "x" << image->height;
            }
        }
    }
}

// A change between two states shows no jump: its clip starts on the first picture of the loop it
// leaves and ends on the first picture of the loop it leads to, byte for byte, however the loops
// move after that picture.
TEST(ClipFiles, TransitionsMeetTheirLoopsOnTheLoopsFirstPictures) {
    const std::vector<std::string> states(pondrik::kAnimationStateNames.begin(),
                                          pondrik::kAnimationStateNames.end());
    for (const auto& animal : kAnimals) {
        const fs::path folder = kResources / "videos" / animal.id;
        const auto first_of_loop = [&](const std::string& state) {
            const auto frames = png_frames(folder / (loop_of(state) + ".mov"));
            return frames.empty() ? std::string() : frames.front();
        };
        std::set<std::string> checked;
        for (const auto& a : states) {
            for (const auto& b : states) {
                for (const auto& name : chain(a, b)) {
                    if (!checked.insert(name).second) {
                        continue;
                    }
                    const std::size_t to = name.find("-to-");
                    ASSERT_NE(to, std::string::npos) << name;
                    const auto frames = png_frames(folder / (name + ".mov"));
                    ASSERT_FALSE(frames.empty()) << animal.id << "/" << name;
                    EXPECT_EQ(frames.front(), first_of_loop(name.substr(0, to)))
                        << animal.id << "/" << name << " does not start where its loop is";
                    EXPECT_EQ(frames.back(), first_of_loop(name.substr(to + 4)))
                        << animal.id << "/" << name << " does not end where its loop starts";
                }
            }
        }
    }
}

TEST(PickerPictures, EveryAnimalHasAPngPicture) {
    for (const auto& animal : kAnimals) {
        const fs::path file = kResources / "images" / animal.picture;
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_EQ(read_head(file, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << file;
    }
}

TEST(ClipFiles, StaySmall) {
    std::uintmax_t total = 0;
    for (const char* folder : {"videos", "images"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kResources / folder)) {
            if (entry.is_regular_file()) {
                total += entry.file_size();
            }
        }
    }
    EXPECT_LE(total, 30u * 1000 * 1000);
}
