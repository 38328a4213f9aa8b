#pragma once

// Shared by the program and its web process extension (web_process/extension.cpp).
namespace pondrik {

// The message that asks the web process to give back, once it has settled, the library pages it
// touched while a window came or went.
inline constexpr const char* kReleasePagesMessage = "pondrik-release-pages";

// How long a process is left to settle (a page to load and draw, a closed page's work to end)
// before its library pages are given back.
inline constexpr unsigned kReleaseSettleSeconds = 10;

}  // namespace pondrik
