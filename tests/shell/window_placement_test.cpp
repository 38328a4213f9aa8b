#include "shell/window_placement.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace pondrik::testing {
namespace {

MonitorInfo monitor(int x, int y, unsigned w, unsigned h, double scale,
                    std::optional<PhysicalRect> work = {}) {
    return MonitorInfo{x, y, w, h, scale, work.value_or(PhysicalRect{x, y, w, h})};
}

TEST(BottomRightPosition, OverhangsTheWorkAreaCornerByForty) {
    struct Case {
        MonitorInfo monitor;
        LogicalPoint expected;
    };
    const Case cases[] = {
        {monitor(0, 0, 2880, 1800, 2), {1180, 640}},
        {monitor(1440, 0, 1920, 1080, 1), {3100, 820}},
        {monitor(0, 0, 2560, 1600, 1.5), {2560 / 1.5 - 260, 1600 / 1.5 - 260}},
        // A panel along the bottom and one on the left leave a smaller work area.
        {monitor(0, 0, 1280, 800, 1, PhysicalRect{48, 0, 1232, 760}), {1020, 500}},
    };
    for (const auto& c : cases) {
        LogicalPoint p = bottom_right_position(c.monitor);
        EXPECT_DOUBLE_EQ(p.x, c.expected.x);
        EXPECT_DOUBLE_EQ(p.y, c.expected.y);
    }
    // The fractions are kept.
    EXPECT_NEAR(bottom_right_position(cases[2].monitor).x, 1446.6667, 1e-4);
}

TEST(PositionWindow, MovesOnlyAWindowOnAMonitor) {
    FakeWindows windows;
    windows.monitor = monitor(0, 0, 1280, 800, 1);
    position_window_bottom_right(windows, "main");
    EXPECT_EQ(windows.calls, std::vector<std::string>{"position 1020.000000,540.000000 main"});

    windows.calls.clear();
    windows.monitor.reset();
    position_window_bottom_right(windows, "main");
    EXPECT_TRUE(windows.calls.empty());
}

}  // namespace
}  // namespace pondrik::testing
