// CPU and wall time of one sampling pass of the desktop sources: front window, its title, idle
// seconds and whether media plays. Needs a display and a session bus; sensing_bench.sh provides
// both (Xvfb + openbox with an xterm in front, a private bus with no player).
//
//   bench_sensing [passes]
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "activity/frontmost.h"
#include "activity/now_playing.h"
#include "activity/x11_desktop.h"

namespace {

double process_cpu_secs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    const int passes = argc > 1 ? std::atoi(argv[1]) : 2000;
    pondrik::X11Desktop desktop;
    pondrik::MprisMusicSource music;
    pondrik::FrontmostAppReader reader(desktop, desktop, nullptr);

    // The first pass connects to the display and the bus; that is start-up, not sampling.
    auto app = reader.get_frontmost_app();
    music.is_music_playing();
    std::printf("front application: %s, title: %s\n", app ? app->bundle_id.c_str() : "(none)",
                app && app->window_title ? app->window_title->c_str() : "(none)");

    unsigned long long sink = 0;
    struct Part {
        const char* name;
        std::function<void()> run;
    };
    const Part parts[] = {
        {"front window and title",
         [&] {
             auto reading = reader.get_frontmost_app();
             sink += reading ? reading->bundle_id.size() : 0;
         }},
        {"idle seconds", [&] { sink += desktop.idle_seconds(); }},
        {"music", [&] { sink += music.is_music_playing() ? 1 : 0; }},
        {"whole pass",
         [&] {
             auto reading = reader.get_frontmost_app();
             sink += reading ? reading->bundle_id.size() : 0;
             sink += desktop.idle_seconds();
             sink += music.is_music_playing() ? 1 : 0;
         }},
    };
    std::printf("passes: %d\n", passes);
    for (const auto& part : parts) {
        const double cpu_start = process_cpu_secs();
        const auto wall_start = std::chrono::steady_clock::now();
        for (int i = 0; i < passes; ++i) {
            part.run();
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
        const double cpu = process_cpu_secs() - cpu_start;
        std::printf("%-24s cpu %7.1f us  wall %7.1f us per call\n", part.name, cpu / passes * 1e6,
                    wall / passes * 1e6);
    }
    std::printf("target: whole pass under 1000 us of cpu\n");
    return sink == 42 ? 1 : 0;
}
