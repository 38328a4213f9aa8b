#include "activity/monitor_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../support/monitor_fakes.h"
#include "../support/scoped_tz.h"
#include "../support/temp_dir.h"
#include "config/config_manager.h"
#include "pause_state/pause_state.h"
#include "session_logger/session_logger.h"
#include "time/local_time.h"

namespace pondrik {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kTerminal = "com.apple.Terminal";  // coding
constexpr const char* kEditor = "com.microsoft.VSCode";  // coding too
constexpr const char* kChrome = "com.google.Chrome";

class MonitorLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop_ = std::make_unique<ActivityMonitorLoop>(
            monitor_, MonitorServices{events_, config_, logger_, pause_},
            MonitorSources{desktop_, desktop_, browser_, desktop_, desktop_, prompter_, clock_},
            0ms);
    }

    // One pass, then the two seconds the thread would sleep.
    void pass(int count = 1) {
        for (int i = 0; i < count; ++i) {
            loop_->monitor_tick();
            clock_->advance(2s);
        }
    }

    void front(const char* app, std::optional<std::string> title = std::nullopt,
               std::optional<std::string> url = std::nullopt) {
        desktop_->app = app ? std::optional<std::string>(app) : std::nullopt;
        desktop_->title = std::move(title);
        browser_->url = std::move(url);
    }

    void configure(const std::function<void(UserConfig&)>& change) {
        UserConfig config = config_->get();
        change(config);
        ASSERT_TRUE(config_->update(config));
    }

    std::vector<SessionRecord> records() const {
        return logger_->read_records_for_date(today_local_date());
    }
    std::vector<SessionRecord::Activity> activity() const {
        std::vector<SessionRecord::Activity> out;
        for (const SessionRecord& r : records()) {
            if (const auto* a = r.get_if<SessionRecord::Activity>()) {
                out.push_back(*a);
            }
        }
        return out;
    }
    std::vector<std::string> events() { return events_->take(); }

    testing::TempDir dir_{"monitor"};
    testing::ScopedTz tz_{"Europe/Berlin"};
    std::shared_ptr<testing::RecordingSink> events_ = std::make_shared<testing::RecordingSink>();
    std::shared_ptr<ConfigManager> config_ = std::make_shared<ConfigManager>(dir_.path());
    std::shared_ptr<SessionLogger> logger_ = std::make_shared<SessionLogger>(dir_.path());
    std::shared_ptr<PauseStateManager> pause_ = std::make_shared<PauseStateManager>(dir_.path());
    std::shared_ptr<testing::FakeDesktop> desktop_ = std::make_shared<testing::FakeDesktop>();
    std::shared_ptr<testing::FakeBrowser> browser_ = std::make_shared<testing::FakeBrowser>();
    std::shared_ptr<testing::FakePrompter> prompter_ = std::make_shared<testing::FakePrompter>();
    std::shared_ptr<testing::FakeClock> clock_ = std::make_shared<testing::FakeClock>();
    std::shared_ptr<ActivityMonitor> monitor_ = std::make_shared<ActivityMonitor>();
    std::unique_ptr<ActivityMonitorLoop> loop_;
};

TEST_F(MonitorLoopTest, ReportsTheStateOnlyWhenItChanges) {
    front(kTerminal, "make");
    pass(3);
    EXPECT_THAT(events(), ElementsAre(R"(animation-state-changed {"state":"coding"})"));
    EXPECT_EQ(monitor_->current_state(), AnimationState::Coding);

    front(kEditor, "main.cpp");  // another application, same state
    pass(2);
    EXPECT_THAT(events(), IsEmpty());

    desktop_->idle = 301;
    pass();
    EXPECT_THAT(events(), ElementsAre(R"(animation-state-changed {"state":"sleeping"})"));
}

TEST_F(MonitorLoopTest, WritesAnActivityRecordOnAChangeAndEverySixtySeconds) {
    front(kTerminal, "make");
    pass(30);  // 0 s to 58 s
    ASSERT_EQ(activity().size(), 1u);
    const SessionRecord::Activity first = activity()[0];
    EXPECT_EQ(first.state, AnimationState::Coding);
    EXPECT_EQ(first.bundle_id, kTerminal);
    EXPECT_EQ(first.window_title, "make");
    EXPECT_EQ(first.browser_url, std::nullopt);
    EXPECT_FALSE(first.music);
    EXPECT_EQ(first.ts, "2025-10-09T10:53:20+02:00");

    pass();  // 60 s
    EXPECT_EQ(activity().size(), 2u);

    front(kEditor, "main.cpp");  // application change, same state
    pass();
    ASSERT_EQ(activity().size(), 3u);
    EXPECT_EQ(activity()[2].bundle_id, kEditor);

    desktop_->music = true;  // state change, same application
    pass();
    ASSERT_EQ(activity().size(), 4u);
    EXPECT_EQ(activity()[3].state, AnimationState::CodingMusic);
    EXPECT_TRUE(activity()[3].music);

    pass(5);
    EXPECT_EQ(activity().size(), 4u);
}

TEST_F(MonitorLoopTest, RecordsFollowAZoneChangeWithoutRestart) {
    front(kTerminal, "make");
    pass();
    ::setenv("TZ", "<+14>-14", 1);  // the user moved; nothing calls tzset() for them
    front(kChrome);
    pass();
    ASSERT_FALSE(activity().empty());
    EXPECT_EQ(activity().back().ts, "2025-10-09T22:53:22+14:00");
}

TEST_F(MonitorLoopTest, NothingInFrontIsIdleWithoutAnApplication) {
    configure([](UserConfig& c) { c.awareness_targets = {{"make", 4, std::nullopt}}; });
    front(kTerminal, "make");
    pass();  // dwell 2
    front(nullptr);
    pass();  // dwell reset
    front(kTerminal, "make");
    pass();  // dwell 2 again: no nudge yet
    const auto all = activity();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].state, AnimationState::Idle);
    EXPECT_EQ(all[1].bundle_id, std::nullopt);
    EXPECT_EQ(all[1].window_title, std::nullopt);
    EXPECT_THAT(events(), ElementsAre(R"(animation-state-changed {"state":"coding"})",
                                      R"(animation-state-changed {"state":"idle"})",
                                      R"(animation-state-changed {"state":"coding"})"));
}

TEST_F(MonitorLoopTest, HoldsTheStateOnANewTabForFifteenSeconds) {
    front(kChrome, "repo", "https://github.com/x/y");
    pass();
    EXPECT_EQ(monitor_->current_state(), AnimationState::Coding);
    events();

    front(kChrome, "New Tab", "chrome://newtab/");
    pass(8);  // 0 s to 14 s on the new tab
    EXPECT_EQ(monitor_->current_state(), AnimationState::Coding);
    EXPECT_THAT(events(), IsEmpty());
    pass();  // 16 s
    EXPECT_EQ(monitor_->current_state(), AnimationState::Browsing);

    // From idle the new tab gets its own state at once.
    front(nullptr);
    pass();
    front(kChrome, "New Tab", "chrome://newtab/");
    pass();
    EXPECT_EQ(monitor_->current_state(), AnimationState::Browsing);
}

TEST_F(MonitorLoopTest, LeavingTheNewTabRestartsTheHold) {
    front(kChrome, "repo", "https://github.com/x/y");
    pass();
    front(kChrome, "New Tab", "chrome://newtab/");
    pass(5);
    front(kChrome, "repo", "https://github.com/x/y");
    pass();
    front(kChrome, "New Tab 2", "chrome://newtab/");
    pass(7);  // 12 s of the new stint
    EXPECT_EQ(monitor_->current_state(), AnimationState::Coding);
}

TEST_F(MonitorLoopTest, TimedPauseThatRunsOutResumesAndLogsAtOnce) {
    front(kTerminal, "make");
    pass();
    const std::int64_t deadline = clock_->wall.secs + 4;
    pause_->pause(deadline);
    events();
    pass(2);                          // before the deadline
    EXPECT_EQ(records().size(), 1u);  // the activity record and nothing since
    EXPECT_THAT(events(), IsEmpty());

    pass();  // at the deadline: same application and state, yet a record
    EXPECT_EQ(pause_->paused_until.load(), 0);
    EXPECT_EQ(testing::read_file_text(pause_->path()), "{}");
    const auto all = records();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[1].is<SessionRecord::PauseEnd>());
    EXPECT_TRUE(all[2].is<SessionRecord::Activity>());
    EXPECT_THAT(events(), ElementsAre("tracking-resumed {}"));

    pass();
    EXPECT_EQ(records().size(), 3u);
}

TEST_F(MonitorLoopTest, IndefinitePauseSamplesNothing) {
    pause_->pause(kPausedUntilResumed);
    front(kTerminal, "make");
    pass(40);
    EXPECT_THAT(records(), IsEmpty());
    EXPECT_THAT(events(), IsEmpty());
    EXPECT_EQ(pause_->paused_until.load(), kPausedUntilResumed);
}

TEST_F(MonitorLoopTest, OffersAnUnknownSiteAfterNinetyPassesOncePerRun) {
    front(kChrome, "Blog", "https://Blog.Example.org:8080/post");
    pass(89);
    EXPECT_THAT(events(), ElementsAre(R"(animation-state-changed {"state":"browsing"})"));
    pass();
    EXPECT_THAT(events(), ElementsAre(R"(classify-site {"domain":"blog.example.org"})"));
    pass(200);
    EXPECT_THAT(events(), IsEmpty());

    // One pass elsewhere starts the count again.
    front(kChrome, "Other", "https://other.example.org/");
    pass(60);
    front(kTerminal, "make");
    pass();
    front(kChrome, "Other", "https://other.example.org/");
    pass(89);
    EXPECT_THAT(events(), ::testing::Not(::testing::Contains(::testing::HasSubstr("classify"))));
    pass();
    EXPECT_THAT(events(), ElementsAre(R"(classify-site {"domain":"other.example.org"})"));
}

TEST_F(MonitorLoopTest, SiteThatARulePlacesInBrowsingCountsAsUnknown) {
    configure([](UserConfig& c) { c.site_rules = {{"news.example", "browsing"}}; });
    front(kChrome, "News", "https://news.example/today");
    pass(90);
    EXPECT_THAT(events(), ::testing::Contains(R"(classify-site {"domain":"news.example"})"));
}

TEST_F(MonitorLoopTest, TransparentApplicationChangesAndResetsNothing) {
    configure([](UserConfig& c) {
        c.awareness_targets = {{"example.org", 180, std::nullopt}};
        c.app_rules = {{"launcher", "ignore"}};
    });
    front(kChrome, "Blog", "https://blog.example.org/");
    pass(45);  // dwell 90 s, the site seen 45 times
    const auto records_before = records().size();
    events();
    for (const char* app : {"com.apple.finder", "my.launcher"}) {
        front(app, "Files");
        pass(3);
    }
    EXPECT_EQ(records().size(), records_before);
    EXPECT_THAT(events(), IsEmpty());
    EXPECT_EQ(monitor_->current_state(), AnimationState::Browsing);

    front(kChrome, "Blog", "https://blog.example.org/");
    pass(45);  // 90 passes and 180 s counted over the interruption
    EXPECT_THAT(
        events(),
        ElementsAre(
            R"(classify-site {"domain":"blog.example.org"})",
            R"(awareness-nudge {"label":"example.org","duration_mins":3,"pattern":"example.org"})"));
}

// Our own window (Preferences left open) and an application the user's rules ignore.
class TransparentWindowTest : public MonitorLoopTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(TransparentWindowTest, UserWhoWalkedAwayFallsAsleep) {
    const char* app = GetParam();
    configure([](UserConfig& c) { c.app_rules = {{"launcher", "ignore"}}; });
    front(kTerminal, "make");
    pass();
    events();
    const auto records_before = activity().size();

    front(app, "Preferences");
    desktop_->idle = 299;
    pass(3);
    EXPECT_THAT(events(), IsEmpty());
    EXPECT_EQ(activity().size(), records_before);

    desktop_->idle = 300;
    pass();
    EXPECT_THAT(events(), ElementsAre(R"(animation-state-changed {"state":"sleeping"})"));
    ASSERT_EQ(activity().size(), records_before + 1);
    EXPECT_EQ(activity().back().state, AnimationState::Sleeping);
    EXPECT_EQ(activity().back().bundle_id, std::nullopt);
    EXPECT_EQ(activity().back().window_title, std::nullopt);
    pass(30);  // still away: a record every minute
    EXPECT_EQ(activity().size(), records_before + 2);

    // Back at the computer, still in the same window: looked past again.
    desktop_->idle = 0;
    pass(3);
    EXPECT_THAT(events(), IsEmpty());
    EXPECT_EQ(monitor_->current_state(), AnimationState::Sleeping);
}

INSTANTIATE_TEST_SUITE_P(OwnOrIgnored, TransparentWindowTest,
                         ::testing::Values("com.brightfen.pondrik", "my.launcher"));

TEST_F(MonitorLoopTest, KnownSitesAreNeverOffered) {
    front(kChrome, "repo", "https://github.com/x/y");
    pass(120);
    EXPECT_THAT(events(), ElementsAre(R"(animation-state-changed {"state":"coding"})"));
}

TEST_F(MonitorLoopTest, OveruseTargetIsLookedForInApplicationAndAddressOnly) {
    configure([](UserConfig& c) { c.overuse_target = "YouTube"; });
    front(kTerminal, "youtube-dl notes");
    pass();
    front(kChrome, "Video", "https://www.youtube.com/watch?v=1");
    pass(3);
    front(kTerminal, "make");
    pass();
    EXPECT_THAT(events(), ElementsAre(R"(animation-state-changed {"state":"coding"})",
                                      R"(overuse-target-active {"active":true})",
                                      R"(animation-state-changed {"state":"social"})",
                                      R"(overuse-target-active {"active":false})",
                                      R"(animation-state-changed {"state":"coding"})"));
}

TEST_F(MonitorLoopTest, AwarenessNudgesOncePerPatternAndOnePerPass) {
    configure([](UserConfig& c) {
        c.awareness_targets = {{"Make", 6, "Builds"}, {"term", 4, std::nullopt}};
    });
    front(kTerminal, "make all");
    events();
    pass(2);  // 4 s: "term" reaches its threshold
    EXPECT_THAT(
        events(),
        ElementsAre(R"(animation-state-changed {"state":"coding"})",
                    R"(awareness-nudge {"label":"term","duration_mins":0,"pattern":"term"})"));
    pass();  // 6 s: "Make" is due
    EXPECT_THAT(
        events(),
        ElementsAre(R"(awareness-nudge {"label":"Builds","duration_mins":0,"pattern":"Make"})"));
    pass(100);
    EXPECT_THAT(events(), IsEmpty());
}

TEST_F(MonitorLoopTest, AwarenessTargetsDueInOnePassAreNudgedInConfigurationOrder) {
    configure([](UserConfig& c) {
        c.awareness_targets = {{"make", 120, std::nullopt}, {"term", 120, std::nullopt}};
    });
    front(kTerminal, "make");
    pass(59);
    events();
    pass();  // both reach 120 s: only the first
    EXPECT_THAT(
        events(),
        ElementsAre(R"(awareness-nudge {"label":"make","duration_mins":2,"pattern":"make"})"));
    pass();  // the second's dwell did not grow in the pass the loop stopped early
    EXPECT_THAT(
        events(),
        ElementsAre(R"(awareness-nudge {"label":"term","duration_mins":2,"pattern":"term"})"));
}

TEST_F(MonitorLoopTest, AwarenessThresholdZeroNudgesOnTheFirstMatch) {
    configure([](UserConfig& c) { c.awareness_targets = {{"vscode", 0, std::nullopt}}; });
    front(kEditor, "main.cpp");
    pass();
    EXPECT_THAT(events(),
                ::testing::Contains(
                    R"(awareness-nudge {"label":"vscode","duration_mins":0,"pattern":"vscode"})"));
}

TEST_F(MonitorLoopTest, RemovedAndAddedAgainAwarenessTargetIsNudgedAgain) {
    configure([](UserConfig& c) { c.awareness_targets = {{"make", 2, std::nullopt}}; });
    front(kTerminal, "make");
    pass();
    events();
    configure([](UserConfig& c) { c.awareness_targets.clear(); });
    pass();
    configure([](UserConfig& c) { c.awareness_targets = {{"make", 2, std::nullopt}}; });
    pass();
    EXPECT_THAT(
        events(),
        ElementsAre(R"(awareness-nudge {"label":"make","duration_mins":0,"pattern":"make"})"));
}

TEST_F(MonitorLoopTest, AccessibilityPromptOnTheFifthFailedCheckThenRestartOffer) {
    desktop_->trusted = false;
    front(kTerminal);
    pass(3);  // prompts not yet allowed: no checks counted
    monitor_->prompts_enabled.store(true);
    pass(4);
    EXPECT_EQ(prompter_->accessibility_prompts, 0);
    pass();
    EXPECT_EQ(prompter_->accessibility_prompts, 1);
    pass(3);
    EXPECT_EQ(prompter_->restart_offers, 0);

    desktop_->trusted = true;  // the user granted it
    pass();
    EXPECT_EQ(prompter_->restart_offers, 1);
    pass(3);
    EXPECT_EQ(prompter_->accessibility_prompts, 1);
    EXPECT_EQ(prompter_->restart_offers, 1);
}

TEST_F(MonitorLoopTest, WithoutPromptsNoAccessibilityDialogButProbeAndFirefoxNotice) {
    desktop_->trusted = false;
    prompter_->probe_answer = true;
    front("org.mozilla.firefox", "Start Page");
    pass(10);
    EXPECT_EQ(prompter_->accessibility_prompts, 0);
    EXPECT_EQ(prompter_->restart_offers, 0);
    EXPECT_EQ(prompter_->probes, 1);
    EXPECT_EQ(prompter_->music_prompts, 1);
    EXPECT_EQ(prompter_->firefox_notices, 1);
}

TEST_F(MonitorLoopTest, AccessibilityAlreadyGrantedNeverPrompts) {
    monitor_->prompts_enabled.store(true);
    pass(10);
    desktop_->trusted = false;
    pass(10);
    EXPECT_EQ(prompter_->accessibility_prompts, 0);
    EXPECT_EQ(prompter_->restart_offers, 0);
}

TEST_F(MonitorLoopTest, MusicProbeThatSaysNoOrNeverAnswersPromptsNothing) {
    for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
        SCOPED_TRACE(answer ? "no" : "no answer");
        auto monitor = std::make_shared<ActivityMonitor>();
        auto prompter = std::make_shared<testing::FakePrompter>();
        prompter->probe_answer = answer;
        ActivityMonitorLoop loop(
            monitor, MonitorServices{events_, config_, logger_, pause_},
            MonitorSources{desktop_, desktop_, browser_, desktop_, desktop_, prompter, clock_},
            0ms);
        loop.monitor_tick();
        loop.monitor_tick();
        EXPECT_EQ(prompter->probes, 1);
        EXPECT_EQ(prompter->music_prompts, 0);
    }
}

}  // namespace
}  // namespace pondrik
