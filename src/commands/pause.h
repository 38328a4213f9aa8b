#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "framework/app_handle.h"
#include "json/record.h"
#include "pause_state/pause_state.h"
#include "result.h"

// Pausing and resuming tracking, from the pages' commands and from the menus. Main thread.

namespace pondrik {

// Pauses until `until_secs` when `timed`, else until resumed: replaces any pause, writes
// pause_state.json, appends a "pause-start" record and emits "tracking-paused". Takes the
// PauseStateManager and SessionLogger from the managed state. Never fails.
void apply_pause(AppHandle& app, bool timed, std::int64_t until_secs);

// Ends any pause: writes pause_state.json as {}, appends a "pause-end" record when tracking was
// paused, and emits "tracking-resumed" in every case. Never fails.
void apply_resume(AppHandle& app);

// The menus' presets "15m", "30m", "1h", "2h", "morning" and "indefinite"; anything else does
// nothing.
void apply_pause_preset(AppHandle& app, std::string_view preset);

// The deadline a preset gives at Unix second `now`: kPausedUntilResumed for "indefinite", none for
// a text that is no preset. "morning" is the next local 07:00, or 8 hours ahead when today's
// 07:00 falls into a daylight-saving change. Pure but for the system time zone.
std::optional<std::int64_t> pause_preset_deadline(std::string_view preset, std::int64_t now);

// Answer of get_pause_state.
struct PauseStatus {
    bool paused = false;
    std::optional<std::int64_t> until_secs;  // a timed pause's end; null otherwise
    friend bool operator==(const PauseStatus&, const PauseStatus&) = default;
};

// Whether the deadline `paused_until` still holds tracking at Unix second `now`.
PauseStatus pause_status_at(std::int64_t paused_until, std::int64_t now);

// The commands.
// A deadline that cannot be written as a local RFC 3339 time (outside the years 0000 to 9999, the
// largest number among them, which stands for "until resumed") is refused and pauses nothing.
Result<void> pause_tracking(AppHandle& app, std::optional<std::int64_t> until_secs);
void resume_tracking(AppHandle& app);
PauseStatus get_pause_state(PauseStateManager& pause);

template <>
struct json::Record<PauseStatus> {
    static constexpr std::string_view name = "PauseStatus";
    static constexpr auto fields =
        std::make_tuple(json::field("paused", &PauseStatus::paused),
                        json::field("until_secs", &PauseStatus::until_secs, json::kNullWhenAbsent));
};

}  // namespace pondrik
