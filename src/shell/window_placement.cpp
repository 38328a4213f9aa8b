#include "shell/window_placement.h"

namespace pondrik {

LogicalPoint bottom_right_position(const MonitorInfo& monitor) {
    const PhysicalRect& area = monitor.work_area;
    double scale = monitor.scale_factor;
    return LogicalPoint{
        area.x / scale + (area.width / scale - kPetWindowSize + kPetOverhang),
        area.y / scale + (area.height / scale - kPetWindowSize + kPetOverhang),
    };
}

void position_window_bottom_right(Windows& windows, const std::string& label) {
    std::optional<MonitorInfo> monitor = windows.current_monitor(label);
    if (!monitor || monitor->scale_factor <= 0) {
        return;
    }
    LogicalPoint p = bottom_right_position(*monitor);
    windows.set_position(label, p.x, p.y);
}

void configure_fullscreen_overlay(Windows& windows, const std::string& label) {
    windows.float_above_all(label);
}

}  // namespace pondrik
