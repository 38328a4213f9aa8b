#include "commands/pause.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/scoped_tz.h"
#include "../support/temp_dir.h"
#include "driver.h"
#include "framework/managed_state.h"
#include "session_logger/session_logger.h"
#include "time/clock.h"
#include "time/rfc3339.h"

namespace pondrik {
namespace {

using testing::ScopedTz;

struct PresetCase {
    const char* name;
    const char* zone;
    std::int64_t now;
    const char* preset;
    std::optional<std::int64_t> deadline;
};

// 2026-03-10T05:59:00Z is 06:59 in Berlin.
constexpr std::int64_t kBerlin0659 = 1773122340;
constexpr std::int64_t kBerlin0700 = 1773122400;
// A zone whose summer time starts at 07:00 (07:00 is skipped on 2026-03-29) and ends at 08:00
// (07:00 happens twice on 2026-10-25); +01:00 in winter.
constexpr const char* kSevenOClockZone = "XST-1XDT,M3.5.0/7,M10.5.0/8";
constexpr std::int64_t kGapDayMorning = 1774760400;      // 2026-03-29T05:00:00Z, 06:00 local
constexpr std::int64_t kOverlapDayMorning = 1792897200;  // 2026-10-25T03:00:00Z, 05:00 local

TEST(PausePresets, DeadlinesOfEveryPreset) {
    const PresetCase cases[] = {
        {"15 minutes", "Europe/Berlin", kBerlin0659, "15m", kBerlin0659 + 900},
        {"30 minutes", "Europe/Berlin", kBerlin0659, "30m", kBerlin0659 + 1800},
        {"an hour", "Europe/Berlin", kBerlin0659, "1h", kBerlin0659 + 3600},
        {"two hours", "Europe/Berlin", kBerlin0659, "2h", kBerlin0659 + 7200},
        {"until resumed", "Europe/Berlin", kBerlin0659, "indefinite", kPausedUntilResumed},
        {"morning before seven", "Europe/Berlin", kBerlin0659, "morning", kBerlin0700},
        {"morning at seven", "Europe/Berlin", kBerlin0700, "morning", kBerlin0700 + 86400},
        {"morning in the evening", "Europe/Berlin", kBerlin0700 + 12 * 3600, "morning",
         kBerlin0700 + 86400},
        {"morning when seven is skipped", kSevenOClockZone, kGapDayMorning, "morning",
         kGapDayMorning + 28800},
        {"morning when seven comes twice", kSevenOClockZone, kOverlapDayMorning, "morning",
         kOverlapDayMorning + 28800},
        {"45 minutes is no preset", "Europe/Berlin", kBerlin0659, "45m", std::nullopt},
        {"the menu id is no preset", "Europe/Berlin", kBerlin0659, "pause_15m", std::nullopt},
        {"case matters", "Europe/Berlin", kBerlin0659, "Morning", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTz tz(c.zone);
        EXPECT_EQ(pause_preset_deadline(c.preset, c.now), c.deadline);
    }
}

class RecordingEvents : public EventSink {
public:
    void emit(std::string_view event, std::string payload) override {
        lines.push_back(std::string(event) + " " + payload);
    }
    void emit_to(std::string_view, std::string_view event, std::string payload) override {
        emit(event, std::move(payload));
    }
    std::vector<std::string> lines;
};

TEST(PausePresets, MenusPauseAndResumeThroughTheSameRecordsAndEvents) {
    ScopedTz tz("Europe/Berlin");
    testing::TempDir dir("pause");
    ManagedState state;
    auto pause = std::make_shared<PauseStateManager>(dir.path());
    auto logger = std::make_shared<SessionLogger>(dir.path());
    state.manage(pause);
    state.manage(logger);
    RecordingEvents events;
    AppHandle app{state, events, nullptr};

    apply_pause_preset(app, "45m");
    EXPECT_TRUE(events.lines.empty());
    EXPECT_EQ(pause->paused_until.load(), 0);
    EXPECT_FALSE(std::filesystem::exists(logger->today_file()));

    apply_pause_preset(app, "15m");
    const std::int64_t deadline = pause->paused_until.load();
    EXPECT_NEAR(static_cast<double>(deadline), static_cast<double>(now_secs() + 900), 5);
    apply_pause_preset(app, "indefinite");
    EXPECT_EQ(pause->paused_until.load(), kPausedUntilResumed);
    apply_resume(app);
    apply_resume(app);

    EXPECT_EQ(events.lines, (std::vector<std::string>{
                                "tracking-paused {\"until_secs\":" + std::to_string(deadline) + "}",
                                "tracking-paused {\"until_secs\":null}",
                                "tracking-resumed {}",
                                "tracking-resumed {}",
                            }));
    std::vector<std::string> records;
    for (auto& record :
         SessionLogger::parse_day_text(testing::read_file_text(logger->today_file()))) {
        std::string line = testing::without_ts(record.serialize());
        if (auto* start = record.get_if<SessionRecord::PauseStart>(); start && start->until) {
            EXPECT_EQ(parse_rfc3339(*start->until)->instant.secs, deadline);
            line = "pause-start with until";
        }
        records.push_back(line);
    }
    // Another pause replaces the first without a pause-end between them; one resume ends it.
    EXPECT_EQ(records,
              (std::vector<std::string>{"pause-start with until", R"({"type":"pause-start"})",
                                        R"({"type":"pause-end"})"}));
    EXPECT_EQ(testing::read_file_text(pause->path()), "{}");
}

}  // namespace
}  // namespace pondrik
