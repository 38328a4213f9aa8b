#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "activity/activity_monitor.h"
#include "app_context.h"
#include "shell/shell_app.h"

// The program's start-up: the application context on a thread of its own, then, once the main
// loop is ready, the setup hook that creates every long-lived object in a fixed order.

namespace pondrik {

// Ends start-up: writes `message` as one line to standard error and ends the process with status
// 101, without running the destructors of objects that running threads may still use.
[[noreturn]] void stop_startup(const std::string& message);

// Runs `build` on a new thread with an 8 MiB stack, waits for it and returns its context. Stops
// start-up when the thread cannot be created ("unable to create thread with 8MiB stack") or when
// `build` throws (status 101, before any window exists).
AppContext build_context_on_own_thread(const std::function<AppContext()>& build);

// Starts `body` on a detached thread; stops start-up with "failed to spawn thread" when the
// thread cannot be created.
void spawn_detached_thread(std::function<void()> body);

// The companion program the language-model link starts: "pondrik-llm" in the resource folder (the
// bare name when there is none), or a path where nothing is when the user turned the link off.
std::filesystem::path companion_path(bool llm_enabled, const std::filesystem::path& resource_dir);

// The setup hook: runs once on the main thread after the pet window exists. Registers the
// managers as managed state, starts the background threads, installs the menus and the tray,
// places the pet window and starts the monitor. Returns the error of a menu or tray step, which
// ends start-up; the other failures stop start-up themselves.
ErrorText setup_app(ShellApp& app, std::shared_ptr<ActivityMonitor> monitor);

}  // namespace pondrik
