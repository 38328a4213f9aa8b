#include "activity/recompute.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pondrik {
namespace {

using Opt = std::optional<std::string>;

SessionRecord::Activity activity(Opt bundle, Opt title, Opt url, AnimationState state,
                                 bool music = false, bool redacted = false) {
    return SessionRecord::Activity{"2026-01-14T10:00:00+01:00",
                                   state,
                                   std::move(bundle),
                                   std::move(title),
                                   std::move(url),
                                   music,
                                   redacted};
}

struct Case {
    const char* name;
    SessionRecord::Activity stored;
    AnimationState expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class RecomputeRecordTest : public ::testing::TestWithParam<Case> {};

// The user's rules now say GitHub is social.
UserConfig current_rules() {
    UserConfig config = UserConfig::defaults();
    config.site_rules.push_back(SiteRule{"github.com", "social"});
    return config;
}

TEST_P(RecomputeRecordTest, RederivesOnlyWhatTheRulesMayChange) {
    const Case& c = GetParam();
    SessionRecord::Activity expected = c.stored;
    expected.state = c.expected;
    EXPECT_EQ(recompute_record(SessionRecord{c.stored}, current_rules()), SessionRecord{expected});
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecomputeRecordTest,
    ::testing::Values(
        Case{
            "RulesOfToday",
            activity("com.google.Chrome", "repo", "https://github.com/o/r", AnimationState::Coding),
            AnimationState::Social},
        Case{"MusicVariant",
             activity("com.microsoft.vscode", "main.cpp", {}, AnimationState::Idle, true),
             AnimationState::CodingMusic},
        Case{"StoredMusicNameIsReplaced", activity({}, {}, {}, AnimationState::Music, true),
             AnimationState::IdleMusic},
        Case{"TitleAloneCounts",
             activity("com.google.Chrome", "Pull request #1", {}, AnimationState::Browsing),
             AnimationState::Coding},
        Case{"SleepingStays", activity("com.microsoft.vscode", {}, {}, AnimationState::Sleeping),
             AnimationState::Sleeping},
        Case{"RedactedStays",
             activity("com.google.Chrome", {}, "https://github.com/", AnimationState::Coding, false,
                      true),
             AnimationState::Coding},
        Case{"NewTabStays",
             activity("com.google.Chrome", "github.com", "about:blank", AnimationState::Reading),
             AnimationState::Reading},
        Case{"LoginWindowBecomesSleeping",
             activity("com.apple.loginwindow", {}, {}, AnimationState::Idle),
             AnimationState::Sleeping}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(RecomputeRecordKindsTest, OtherKindsComeBackUnchanged) {
    const SessionRecord intent{SessionRecord::Intent{"2026-01-14T10:00:00+01:00", 2, 60,
                                                     "github.com review", AnimationState::Idle,
                                                     IntentKind::Typed}};
    EXPECT_EQ(recompute_record(intent, current_rules()), intent);
}

// One rederiver serves a whole day and remembers each sample's state and what each address says:
// every record must come out as recompute_record alone makes it, also where samples differ only
// in an absent or an empty text, in where one text ends and the next begins, or in the music flag.
TEST(StateRederiverTest, GivesEachRecordWhatRecomputeRecordGives) {
    std::vector<SessionRecord> day = {
        SessionRecord{activity({}, "github.com", {}, AnimationState::Coding)},
        SessionRecord{activity("", "github.com", {}, AnimationState::Coding)},
        SessionRecord{
            activity("com.google.Chrome", {}, "https://github.com/o/r", AnimationState::Idle)},
        SessionRecord{
            activity("com.google.Chrome", "", "https://github.com/o/r", AnimationState::Idle)},
        SessionRecord{activity("com.google.Chromeg", "ithub.com", {}, AnimationState::Idle)},
        SessionRecord{activity("com.google.Chrome", "github.com", {}, AnimationState::Idle)},
        SessionRecord{activity("com.microsoft.vscode", "a", {}, AnimationState::Idle, true)},
        SessionRecord{activity("com.microsoft.vscode", "a", {}, AnimationState::Idle, false)},
        // The same sample stored new-tab, sleeping or redacted keeps its own state each time.
        SessionRecord{activity("com.google.Chrome", "x", "about:blank", AnimationState::Reading)},
        SessionRecord{activity("com.google.Chrome", "x", "about:blank", AnimationState::Email)},
        SessionRecord{
            activity("com.google.Chrome", "x", "https://github.com/", AnimationState::Sleeping)},
        SessionRecord{activity("com.google.Chrome", "x", "https://github.com/",
                               AnimationState::Email, false, true)},
        SessionRecord{
            activity("com.google.Chrome", "x", "https://github.com/", AnimationState::Email)},
        SessionRecord{SessionRecord::PauseEnd{"2026-01-14T10:00:00+01:00"}},
    };
    // A random day drawn from few values, so that samples repeat as they do in a real day.
    const std::vector<Opt> bundles = {{},
                                      "",
                                      "com.google.Chrome",
                                      "com.microsoft.vscode",
                                      "com.hnc.Discord",
                                      "com.apple.loginwindow"};
    const std::vector<Opt> titles = {{}, "", "github.com", "Pull request #1", "YouTube"};
    const std::vector<Opt> urls = {{},
                                   "",
                                   "https://github.com/o/r",
                                   "https://www.youtube.com/watch?v=1",
                                   "chrome://newtab/",
                                   "https://docs.example.org/"};
    const std::vector<AnimationState> states = {AnimationState::Idle, AnimationState::Sleeping,
                                                AnimationState::Coding, AnimationState::Social};
    std::mt19937 random(20260114);
    auto pick = [&random](const auto& list) { return list[random() % list.size()]; };
    for (int i = 0; i < 2000; ++i) {
        day.push_back(SessionRecord{activity(pick(bundles), pick(titles), pick(urls), pick(states),
                                             random() % 2 == 0, random() % 8 == 0)});
    }

    // A rule that titles meet, before the one that addresses meet: an address seen under many
    // titles must not decide alone.
    UserConfig rules = current_rules();
    rules.site_rules.insert(rules.site_rules.begin(), SiteRule{"youtube", "reading"});
    StateRederiver rederiver(rules);
    for (const SessionRecord& stored : day) {
        SessionRecord record = stored;
        rederiver.recompute(record);
        EXPECT_EQ(record, recompute_record(stored, rules)) << stored.serialize();
    }
}

}  // namespace
}  // namespace pondrik
