#pragma once

#include <string>
#include <string_view>

namespace pondrik {

// The identifier this program's own windows report, and under which it is transparent.
inline constexpr std::string_view kOwnAppId = "com.brightfen.pondrik";

// The application identifier of an X11 window from its WM_CLASS (instance name and class name).
// Well-known Linux applications map to the identifiers the built-in categories know, so that a
// Linux editor, terminal, browser, chat, mail, meeting or notes program lands in the same
// category as its counterpart there; any other window is identified by its class lower-cased
// (its instance name when it has no class). Empty when the window has neither.
std::string app_id_for_window_class(std::string_view instance, std::string_view window_class);

}  // namespace pondrik
