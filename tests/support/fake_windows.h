#pragma once

// Windows that exist only by label: every operation succeeds and does nothing, except that drags
// are recorded and may be made to fail.
#include <string>
#include <vector>

#include "framework/windows.h"

namespace pondrik::testing {

class FakeWindows : public Windows {
public:
    std::vector<std::string> open{"main"};
    std::vector<std::string> dragged;
    ErrorText drag_error;

    std::vector<std::string> labels() override { return open; }
    ErrorText create(const WindowOptions&) override { return std::nullopt; }
    ErrorText show(const std::string&) override { return std::nullopt; }
    ErrorText hide(const std::string&) override { return std::nullopt; }
    ErrorText focus(const std::string&) override { return std::nullopt; }
    ErrorText close(const std::string&) override { return std::nullopt; }
    ErrorText destroy(const std::string&) override { return std::nullopt; }
    std::optional<PhysicalPosition> outer_position(const std::string&) override { return {}; }
    ErrorText set_position(const std::string&, double, double) override { return std::nullopt; }
    ErrorText set_ignore_cursor_events(const std::string&, bool) override { return std::nullopt; }
    ErrorText start_dragging(const std::string& label) override {
        dragged.push_back(label);
        return drag_error;
    }
    std::optional<MonitorInfo> current_monitor(const std::string&) override { return {}; }
    std::optional<double> scale_factor(const std::string&) override { return {}; }
    ErrorText float_above_all(const std::string&) override { return std::nullopt; }
};

}  // namespace pondrik::testing
