#include "commands/pause.h"

#include <cstdio>
#include <memory>
#include <string>

#include "commands/command_call.h"
#include "session_logger/session_logger.h"
#include "time/clock.h"
#include "time/local_time.h"
#include "time/rfc3339.h"

namespace pondrik {
namespace {

constexpr std::int64_t kMorningFallbackSecs = 8 * 3600;

struct PauseParts {
    std::shared_ptr<PauseStateManager> pause;
    std::shared_ptr<SessionLogger> logger;
};

// Start-up registers both before any command or menu can run; without them there is nothing to
// pause.
std::optional<PauseParts> pause_parts(AppHandle& app) {
    PauseParts parts{app.state.try_get<PauseStateManager>(), app.state.try_get<SessionLogger>()};
    if (!parts.pause || !parts.logger) {
        std::fputs("[pondrik] pause state or session logger missing; pause request dropped\n",
                   stderr);
        return std::nullopt;
    }
    return parts;
}

}  // namespace

void apply_pause(AppHandle& app, bool timed, std::int64_t until_secs) {
    auto parts = pause_parts(app);
    if (!parts) {
        return;
    }
    const std::int64_t deadline = timed ? until_secs : kPausedUntilResumed;
    parts->pause->pause(deadline);

    SessionRecord::PauseStart record{now_rfc3339_local(), std::nullopt};
    if (timed) {
        record.until = format_rfc3339_local(Instant{until_secs, 0});
    }
    parts->logger->append(SessionRecord{record});

    std::string payload = timed ? "{\"until_secs\":" + std::to_string(until_secs) + "}"
                                : std::string("{\"until_secs\":null}");
    app.events.emit("tracking-paused", std::move(payload));
}

void apply_resume(AppHandle& app) {
    auto parts = pause_parts(app);
    if (!parts) {
        return;
    }
    if (parts->pause->resume() != 0) {
        parts->logger->append(SessionRecord{SessionRecord::PauseEnd{now_rfc3339_local()}});
    }
    app.events.emit("tracking-resumed", "{}");
}

std::optional<std::int64_t> pause_preset_deadline(std::string_view preset, std::int64_t now) {
    if (preset == "15m") {
        return now + 900;
    }
    if (preset == "30m") {
        return now + 1800;
    }
    if (preset == "1h") {
        return now + 3600;
    }
    if (preset == "2h") {
        return now + 7200;
    }
    if (preset == "indefinite") {
        return kPausedUntilResumed;
    }
    if (preset != "morning") {
        return std::nullopt;
    }
    std::optional<CivilDate> today = local_date_of(now);
    if (!today) {
        return now + kMorningFallbackSecs;
    }
    LocalTimeMatches seven = resolve_local_time(*today, 7, 0, 0);
    if (seven.count != 1) {
        return now + kMorningFallbackSecs;
    }
    return now < seven.earliest ? seven.earliest : seven.earliest + 86400;
}

void apply_pause_preset(AppHandle& app, std::string_view preset) {
    std::optional<std::int64_t> deadline = pause_preset_deadline(preset, now_secs());
    if (!deadline) {
        return;
    }
    if (*deadline == kPausedUntilResumed) {
        apply_pause(app, false, 0);
    } else {
        apply_pause(app, true, *deadline);
    }
}

PauseStatus pause_status_at(std::int64_t paused_until, std::int64_t now) {
    if (paused_until == kPausedUntilResumed) {
        return {true, std::nullopt};
    }
    if (paused_until != 0 && now < paused_until) {
        return {true, paused_until};
    }
    return {false, std::nullopt};
}

Result<void> pause_tracking(AppHandle& app, std::optional<std::int64_t> until_secs) {
    if (until_secs && !format_rfc3339_local(Instant{*until_secs, 0})) {
        return Error{invalid_argument_error(
            "pause_tracking", "untilSecs",
            std::to_string(*until_secs) +
                " is no time that can be written as a date (years 0000 to 9999)")};
    }
    apply_pause(app, until_secs.has_value(), until_secs.value_or(0));
    return {};
}

void resume_tracking(AppHandle& app) {
    apply_resume(app);
}

PauseStatus get_pause_state(PauseStateManager& pause) {
    return pause_status_at(pause.paused_until.load(), now_secs());
}

}  // namespace pondrik
