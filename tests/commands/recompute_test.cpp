#include "commands/recompute.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

}  // namespace
}  // namespace pondrik
