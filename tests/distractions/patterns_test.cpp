#include "distractions/patterns.h"

#include <gtest/gtest.h>

#include "../support/activity_records.h"
#include "json/record.h"

namespace pondrik {
namespace {

using testing::activity;
using testing::ts_at;
using S = AnimationState;

constexpr std::int64_t kNine = 1772409600 + 9 * 3600;  // 2026-03-02 09:00:00 UTC

StateSet social() {
    return distracting_states({"social", "entertainment"}, {});
}

SessionRecord at_ms(std::int64_t ms, S state, std::string app) {
    SessionRecord r = activity("", state, std::move(app));
    std::get<SessionRecord::Activity>(r.kind).ts = format_rfc3339(
        Instant{kNine + ms / 1000, static_cast<std::uint32_t>(ms % 1000) * 1'000'000}, 0);
    return r;
}

// The sources' name/secs/sessions, or the total, in a short form for comparison.
std::string brief(const DistractionPatterns& p) {
    std::string out = std::to_string(p.total_secs) + ":";
    for (const DistractionSource& s : p.top_sources) {
        out += " " + s.name + "/" + std::to_string(s.secs) + "/" + std::to_string(s.sessions);
    }
    return out;
}

TEST(Aggregate, CreditsAndVisits) {
    struct Case {
        const char* what;
        std::vector<SessionRecord> day;
        const char* expected;
    };
    const Case cases[] = {
        {"a single record earns nothing", {at_ms(0, S::Social, "app.x")}, "0:"},
        {"30 s is counted in the total but the source is dropped",
         {at_ms(0, S::Social, "app.x"), at_ms(30'000, S::Social, "app.x")},
         "30:"},
        {"exactly 300,000 ms earns 60 s",
         {at_ms(0, S::Social, "app.x"), at_ms(300'000, S::Idle, "app.x")},
         "60: X/60/1"},
        {"300,001 ms earns nothing",
         {at_ms(0, S::Social, "app.x"), at_ms(300'001, S::Idle, "app.x")},
         "0:"},
        {"59,999 ms earns 59 s",
         {at_ms(0, S::Social, "app.x"), at_ms(59'999, S::Social, "app.x"),
          at_ms(119'999, S::Idle, "app.x")},
         "119: X/119/1"},
        {"under a second earns nothing and ends the visit",
         {at_ms(0, S::Social, "app.x"), at_ms(60'000, S::Social, "app.x"),
          at_ms(60'500, S::Social, "app.x"), at_ms(120'500, S::Idle, "app.x")},
         "120: X/120/2"},
        {"equal instants: the first earns nothing",
         {at_ms(0, S::Social, "app.x"), at_ms(60'000, S::Social, "app.x"),
          at_ms(60'000, S::Social, "app.x"), at_ms(120'000, S::Idle, "app.x")},
         "120: X/120/2"},
        {"A, B, A, A",
         {at_ms(0, S::Social, "app.a"), at_ms(60'000, S::Social, "app.b"),
          at_ms(120'000, S::Social, "app.a"), at_ms(180'000, S::Social, "app.a"),
          at_ms(240'000, S::Coding, "app.a")},
         "240: A/180/2 B/60/1"},
        {"a non-distracting point splits a visit",
         {at_ms(0, S::Social, "app.a"), at_ms(60'000, S::Coding, "app.a"),
          at_ms(120'000, S::Social, "app.a"), at_ms(180'000, S::Idle, "app.a")},
         "120: A/120/2"},
        {"sorted by time first",
         {at_ms(60'000, S::Idle, "app.a"), at_ms(0, S::Social, "app.a")},
         "60: A/60/1"},
        {"ties by name, a sixth source only in the total",
         {at_ms(0, S::Social, "app.f"), at_ms(60'000, S::Social, "app.e"),
          at_ms(120'000, S::Social, "app.d"), at_ms(180'000, S::Social, "app.c"),
          at_ms(240'000, S::Social, "app.b"), at_ms(300'000, S::Social, "app.a"),
          at_ms(360'000, S::Idle, "app.a")},
         "360: A/60/1 B/60/1 C/60/1 D/60/1 E/60/1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(brief(aggregate({c.day}, social())), c.expected) << c.what;
    }
}

TEST(Aggregate, DaysPeakHourAndJson) {
    EXPECT_EQ(json::to_text(aggregate({}, social())),
              R"({"total_secs":0,"days_covered":0,"top_sources":[]})");
    EXPECT_EQ(aggregate(std::vector<std::vector<SessionRecord>>(7), social()).days_covered, 7u);

    // 1,800 s in hour 9 on one day and 1,800 s in hour 21 on another: two days, peak hour 21.
    auto half_hour = [](std::int64_t first) {
        std::vector<SessionRecord> day;
        for (int i = 0; i <= 30; ++i) {
            day.push_back(
                activity(ts_at(first + 60 * i), i < 30 ? S::Social : S::Idle, "com.hnc.Discord"));
        }
        return day;
    };
    const DistractionPatterns p =
        aggregate({half_hour(kNine), half_hour(kNine + 12 * 3600 - 86400)}, social());
    EXPECT_EQ(
        json::to_text(p),
        R"({"total_secs":3600,"days_covered":2,"top_sources":[{"name":"Discord","secs":3600,"sessions":2,"peak_hour":21,"days_present":2}]})");
}

TEST(SourceName, SitesAndApplications) {
    struct Case {
        const char* bundle;
        std::optional<std::string> url;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"com.apple.Safari", "HTTPS://WWW.YOUTUBE.COM/watch?v=1", "YouTube"},
        {"com.apple.Safari", "file:///tmp/x.html", "Safari"},
        {"com.apple.Safari", std::nullopt, "Safari"},
        {"com.google.Chrome", "http://old.reddit.com:8080/r/x", "Reddit"},
        {"com.google.Chrome", "https://www.", "Chrome"},
        {"org.mozilla.firefox", "https://news.ycombinator.com/item", "Hacker News"},
        {"org.mozilla.firefox", "https://gist.github.com/x", "github.com"},
        {"org.mozilla.firefox", "https://example.org", "example.org"},
        {"com.brave.Browser", "https://music.youtube.com/", "youtube.com"},
        {"chromium", "https://www.youtube.com/watch?v=1", "YouTube"},
        {"firefox-esr", "https://reddit.com/r/x", "Reddit"},
        {"chromium", std::nullopt, "Chromium"},
        {"org.example.chromium-tool", "https://youtube.com", "Chromium-tool"},
        {"com.apple.MobileSMS", std::nullopt, "Messages"},
        {"com.apple.finder", std::nullopt, "Finder"},
        {"com.microsoft.edgemac", "https://youtube.com", "Edgemac"},
        {"company.thebrowser.Browser", std::nullopt, "Browser"},
        {"org.example.ßtool", std::nullopt, "SStool"},
        {"trailing.", std::nullopt, "trailing."},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SessionRecord::Activity a;
        a.bundle_id = c.bundle;
        a.browser_url = c.url;
        EXPECT_EQ(source_name(a), c.expected) << c.bundle << " " << c.url.value_or("-");
    }
    EXPECT_EQ(source_name(SessionRecord::Activity{}), std::nullopt);
}

}  // namespace
}  // namespace pondrik
