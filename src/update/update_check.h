#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "framework/dialog_service.h"
#include "framework/event_sink.h"
#include "framework/process_control.h"
#include "result.h"

namespace pondrik {

// An update as the updater hands it over; the updater keeps what it needs to install it.
struct AvailableUpdate {
    std::string version;
    std::optional<std::string> notes;
};

// Finds, downloads, verifies and installs updates.
class Updater {
public:
    virtual ~Updater() = default;
    // nullopt: no newer version.
    virtual Result<std::optional<AvailableUpdate>> check() = 0;
    // `on_chunk(length, total)` once per received chunk; total is absent when the server sent none.
    virtual Result<void> download_and_install(
        const AvailableUpdate& update,
        const std::function<void(std::uint64_t, std::optional<std::uint64_t>)>& on_chunk,
        const std::function<void()>& on_finish) = 0;
};

// What a check reaches of the application. Copied into each check.
struct UpdateApp {
    std::shared_ptr<EventSink> events;
    std::shared_ptr<DialogService> dialogs;
    std::shared_ptr<ProcessControl> process;
    std::function<Result<std::shared_ptr<Updater>>()> obtain_updater;
    std::string website_host;             // named in the install-failure text; empty: none
    std::ostream* diagnostics = nullptr;  // null: standard error
};

// Only one check runs at a time, whichever launcher starts it.
extern std::atomic<bool> UPDATE_IN_PROGRESS;

// One whole check: asks, downloads with progress events, installs and restarts. Blocks on its
// dialogs, so it must run off the main thread (see start_update_check).
void check_for_updates(UpdateApp app, bool manual);

// Runs check_for_updates on a detached thread of its own and returns at once.
void start_update_check(UpdateApp app, bool manual);

// The progress percentage of `downloaded` out of `total`, capped at 100.
int update_percentage(std::uint64_t downloaded, std::uint64_t total);

}  // namespace pondrik
