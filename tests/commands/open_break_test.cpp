#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "commands/day_records.h"
#include "session_logger/session_logger.h"
#include "time/clock.h"
#include "time/rfc3339.h"

namespace pondrik {
namespace {

using R = SessionRecord;

std::string secs_ago(std::int64_t secs) {
    return format_rfc3339_local(Instant{now_secs() - secs, 0}).value();
}

R activity_at(std::string ts) {
    R::Activity a;
    a.ts = std::move(ts);
    a.state = AnimationState::Coding;
    a.bundle_id = "code";
    return R{a};
}

std::vector<R::BreakEnd> break_ends(const SessionLogger& logger) {
    std::vector<R::BreakEnd> out;
    for (const R& r : logger.read_records_for_date(logger.today_file().stem().string())) {
        if (const auto* end = r.get_if<R::BreakEnd>()) {
            out.push_back(*end);
        }
    }
    return out;
}

// A quit during a break, or a program that ended without its quit, leaves no break without an
// end in the day file.
TEST(OpenBreak, ClosedAtQuitWithItsRealLengthOrAtTheNextStartWithWhatTheFileShows) {
    struct Case {
        const char* what;
        std::vector<R> records;
        OpenBreakEnd end;
        // pomodoro number and seconds of the break-end written; none: nothing written
        std::optional<std::pair<std::uint32_t, std::uint64_t>> written;
    };
    const Case cases[] = {
        {"quit two minutes into the break",
         {R{R::BreakStart{secs_ago(120), 3, AnimationState::Coding}}, activity_at(secs_ago(60))},
         OpenBreakEnd::now,
         std::pair{3u, 120u}},
        {"next start: the last record after the break's start",
         {R{R::BreakStart{secs_ago(600), 3, AnimationState::Coding}}, activity_at(secs_ago(530))},
         OpenBreakEnd::last_record,
         std::pair{3u, 70u}},
        {"next start: at most a break's length",
         {R{R::BreakStart{secs_ago(3600), 4, AnimationState::Coding}}, activity_at(secs_ago(60))},
         OpenBreakEnd::last_record,
         std::pair{4u, 300u}},
        {"next start: nothing after the break's start",
         {R{R::BreakStart{secs_ago(600), 5, AnimationState::Coding}}},
         OpenBreakEnd::last_record,
         std::pair{5u, 0u}},
        {"the break has its end",
         {R{R::BreakStart{secs_ago(600), 3, AnimationState::Coding}},
          R{R::BreakEnd{secs_ago(300), 3, 300}}},
         OpenBreakEnd::now,
         std::nullopt},
        {"no break", {activity_at(secs_ago(60))}, OpenBreakEnd::now, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir{"open-break"};
        SessionLogger logger(dir.path());
        for (const R& r : c.records) {
            logger.append(r);
        }
        const std::size_t before = break_ends(logger).size();
        close_open_break(logger, c.end);
        const std::vector<R::BreakEnd> ends = break_ends(logger);
        if (!c.written) {
            EXPECT_EQ(ends.size(), before);
            continue;
        }
        ASSERT_EQ(ends.size(), before + 1);
        EXPECT_EQ(ends.back().pomodoro_number, c.written->first);
        EXPECT_NEAR(static_cast<double>(ends.back().duration_secs),
                    static_cast<double>(c.written->second), 1.0);
        // Closed once: a second call finds nothing open.
        close_open_break(logger, c.end);
        EXPECT_EQ(break_ends(logger).size(), before + 1);
    }
}

}  // namespace
}  // namespace pondrik
