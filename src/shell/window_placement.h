#pragma once

#include <optional>
#include <string>

#include "framework/windows.h"

// Where the pet window lives. Both operations are applied once, at start-up, on the main thread,
// and are best effort: whatever cannot be done is skipped without a message.

namespace pondrik {

// The pet window's configured size and how far it reaches past the corner, in logical points.
inline constexpr double kPetWindowSize = 300;
inline constexpr double kPetOverhang = 40;

struct LogicalPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const LogicalPoint&, const LogicalPoint&) = default;
};

// The top-left corner that puts the pet window at the bottom-right corner of the monitor's work
// area, reaching kPetOverhang past its right and bottom edges (the clips leave that margin clear).
// Fractions are kept.
LogicalPoint bottom_right_position(const MonitorInfo& monitor);

// Moves the window to bottom_right_position of the monitor it is on; without a monitor it stays.
void position_window_bottom_right(Windows& windows, const std::string& label);

// Keeps the window above every other, on every workspace.
void configure_fullscreen_overlay(Windows& windows, const std::string& label);

}  // namespace pondrik
