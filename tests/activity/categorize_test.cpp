#include "activity/categorize.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pondrik {
namespace {

using Opt = std::optional<std::string>;

struct Observation {
    Opt bundle;
    Opt title;
    Opt url;
    bool music = false;
    std::uint64_t idle = 0;
};

Observation seen(Opt bundle, Opt title = {}, Opt url = {}, bool music = false,
                 std::uint64_t idle = 0) {
    return Observation{std::move(bundle), std::move(title), std::move(url), music, idle};
}

struct Case {
    Case(const char* name, Observation seen, AnimationState expected,
         std::function<void(UserConfig&)> configure = nullptr)
        : name(name), seen(std::move(seen)), expected(expected), configure(std::move(configure)) {}

    const char* name;
    Observation seen;
    AnimationState expected;
    std::function<void(UserConfig&)> configure;
};

const char* const kChrome = "com.google.Chrome";

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class DetermineStateTest : public ::testing::TestWithParam<Case> {};

TEST_P(DetermineStateTest, GivesTheExpectedState) {
    const Case& c = GetParam();
    UserConfig config = UserConfig::defaults();
    if (c.configure) {
        c.configure(config);
    }
    const Observation& s = c.seen;
    EXPECT_EQ(determine_state(s.bundle, s.title, s.url, s.music, s.idle, config), c.expected);
    // The shortcut for an application known to be read by its page agrees wherever it applies.
    if (s.bundle && !is_asleep(s.idle) && state_reads_page(*s.bundle, config)) {
        EXPECT_EQ(page_state(s.title, s.url, s.music, config), c.expected);
    }
}

void app_rule(UserConfig& config, std::string pattern, std::string category) {
    config.app_rules.push_back(AppRule{std::move(pattern), std::move(category)});
}

void site_rule(UserConfig& config, std::string pattern, std::string category) {
    config.site_rules.push_back(SiteRule{std::move(pattern), std::move(category)});
}

const Case kCases[] = {
    // Built-in application groups, one entry of each, with the music variants.
    {"CodingGroup", seen("com.microsoft.VSCode"), AnimationState::Coding},
    {"CodingGroupMusic", seen("com.microsoft.VSCode", {}, {}, true), AnimationState::CodingMusic},
    {"CursorById", seen("com.todesktop.230313MZL4W4U92"), AnimationState::Coding},
    {"JetBrainsPrefix", seen("com.jetbrains.intellij"), AnimationState::Coding},
    {"WritingGroup", seen("com.apple.Notes"), AnimationState::Writing},
    {"WritingGroupMusic", seen("md.obsidian", {}, {}, true), AnimationState::WritingMusic},
    {"ReadingGroup", seen("com.amazon.Kindle"), AnimationState::Reading},
    {"ReadingGroupMusic", seen("com.reederapp.5.macOS", {}, {}, true),
     AnimationState::ReadingMusic},
    {"VideoGroup", seen("us.zoom.xos"), AnimationState::VideoCall},
    {"VideoGroupMusic", seen("com.microsoft.teams2", {}, {}, true), AnimationState::VideoCall},
    {"WorkChatGroup", seen("com.tinyspeck.slackmacgap"), AnimationState::WorkChat},
    {"WorkChatGroupMusic", seen("com.tinyspeck.slackmacgap", {}, {}, true),
     AnimationState::WorkChat},
    {"PersonalChatGroup", seen("org.telegram.desktop"), AnimationState::Chatting},
    {"MessagesAsWritten", seen("com.apple.MobileSMS"), AnimationState::Chatting},
    {"MessagesUpperCase", seen("COM.APPLE.MOBILESMS", {}, {}, true), AnimationState::Chatting},
    {"MessagesLowerCase", seen("com.apple.mobilesms"), AnimationState::Chatting},
    {"EmailGroup", seen("com.apple.mail"), AnimationState::Email},
    {"EmailGroupMusic", seen("com.readdle.smartemail-Mac", {}, {}, true), AnimationState::Email},
    {"SocialGroup", seen("com.atebits.Tweetie2"), AnimationState::Social},
    {"SocialGroupMusic", seen("com.reddit.app", {}, {}, true), AnimationState::Social},
    {"UnknownApp", seen("org.example.calculator"), AnimationState::Idle},
    {"UnknownAppMusic", seen("org.example.calculator", {}, {}, true), AnimationState::IdleMusic},

    // No front application, idleness, the login window and screen savers.
    {"NoApp", seen({}), AnimationState::Idle},
    {"NoAppMusic", seen({}, {}, {}, true), AnimationState::IdleMusic},
    {"Idle299StaysAwake", seen("com.microsoft.vscode", {}, {}, false, 299), AnimationState::Coding},
    {"Idle300Sleeps", seen("com.microsoft.vscode", {}, {}, true, 300), AnimationState::Sleeping},
    {"Idle300SleepsWithoutApp", seen({}, {}, {}, true, 300), AnimationState::Sleeping},
    {"IdleHugeSleeps", seen(kChrome, "GitHub", {}, false, UINT64_MAX), AnimationState::Sleeping},
    {"LoginWindow", seen("com.apple.loginwindow"), AnimationState::Sleeping},
    {"LoginWindowAnyCase", seen("Com.Apple.LoginWindow", {}, {}, true), AnimationState::Sleeping},
    {"LoginWindowPrefixOnly", seen("com.apple.loginwindow.helper"), AnimationState::Idle},
    {"ScreenSaver", seen("com.apple.ScreenSaver.Engine"), AnimationState::Sleeping},
    {"ScreenSaverInside", seen("org.xscreensaver.demo"), AnimationState::Sleeping},

    // App rules: before the groups, in order, on the identifier only.
    {"AppRuleBeatsGroup", seen("com.microsoft.VSCode"), AnimationState::Writing,
     [](UserConfig& c) { app_rule(c, "com.microsoft.vscode", "writing"); }},
    {"AppRuleBeatsGroupMusic", seen("com.microsoft.vscode", {}, {}, true),
     AnimationState::WritingMusic,
     [](UserConfig& c) { app_rule(c, "COM.MICROSOFT.VSCODE", "writing"); }},
    {"FirstAppRuleWins", seen("com.microsoft.vscode"), AnimationState::Reading,
     [](UserConfig& c) {
         app_rule(c, "vscode", "reading");
         app_rule(c, "com.microsoft", "email");
     }},
    {"AppRuleNeverTestsTitle", seen("org.example.editor", "vscode"), AnimationState::Idle,
     [](UserConfig& c) { app_rule(c, "vscode", "coding"); }},
    {"AppRuleEmptyPatternMatchesAll", seen("org.example.anything"), AnimationState::Reading,
     [](UserConfig& c) { app_rule(c, "", "reading"); }},
    {"AppRuleUnknownCategory", seen("com.microsoft.vscode", {}, {}, true),
     AnimationState::IdleMusic, [](UserConfig& c) { app_rule(c, "vscode", "gaming"); }},
    {"AppRuleCategoryIsCaseSensitive", seen("com.microsoft.vscode"), AnimationState::Idle,
     [](UserConfig& c) { app_rule(c, "vscode", "Coding"); }},
    {"AppRuleIgnore", seen("com.microsoft.vscode"), AnimationState::Idle,
     [](UserConfig& c) { app_rule(c, "vscode", "ignore"); }},

    // Custom categories take their base, also one whose id shadows a built-in
    // id.
    {"CustomCategoryBase", seen("org.example.planner"), AnimationState::Writing,
     [](UserConfig& c) {
         c.custom_categories.push_back(
             CustomCategory{"deep-work", "Deep work", RuleCategory::writing});
         app_rule(c, "planner", "deep-work");
     }},
    {"CustomCategoryShadowsBuiltInId", seen("com.microsoft.vscode"), AnimationState::Social,
     [](UserConfig& c) {
         c.custom_categories.push_back(CustomCategory{"other", "Other", RuleCategory::email});
         c.custom_categories.push_back(CustomCategory{"coding", "Coding", RuleCategory::social});
         c.custom_categories.push_back(CustomCategory{"coding", "Again", RuleCategory::reading});
         app_rule(c, "vscode", "coding");
     }},

    // Browsers: the built-in seven, the user's list, groups first.
    {"BrowserWithNothing", seen(kChrome), AnimationState::Browsing},
    {"BrowserUnknownPage", seen(kChrome, "Example Domain", "https://example.com/"),
     AnimationState::Browsing},
    {"BrowserMusicChangesNothing", seen("com.apple.Safari", {}, "https://example.com/", true),
     AnimationState::Browsing},
    {"OperaByPrefix", seen("com.operasoftware.OperaGX", {}, "https://github.com/"),
     AnimationState::Coding},
    {"UserBrowserListIsLowerCased", seen("org.qutebrowser.qutebrowser", {}, "https://github.com/"),
     AnimationState::Coding, [](UserConfig& c) { c.browsers = {"ORG.QuteBrowser"}; }},
    {"NotABrowserIgnoresAddress", seen("org.example.reader", {}, "https://github.com/"),
     AnimationState::Idle, [](UserConfig& c) { c.browsers.clear(); }},
    {"EmptyBrowserEntryMakesEveryAppABrowser",
     seen("org.example.reader", {}, "https://github.com/"), AnimationState::Coding,
     [](UserConfig& c) { c.browsers = {""}; }},
    {"GroupsComeBeforeBrowserCheck", seen("com.apple.mail", {}, "https://github.com/"),
     AnimationState::Email, [](UserConfig& c) { c.browsers = {""}; }},

    // Site rules: address or title, in order, before every built-in list.
    {"SiteRuleOnAddress", seen(kChrome, {}, "https://intranet.example.com/wiki"),
     AnimationState::Reading, [](UserConfig& c) { site_rule(c, "intranet.example", "reading"); }},
    {"SiteRuleOnTitleOnlyBeatsBuiltInAddress",
     seen(kChrome, "Standup Notes", "https://github.com/org/repo"), AnimationState::Email,
     [](UserConfig& c) { site_rule(c, "STANDUP notes", "email"); }},
    {"FirstSiteRuleWins", seen(kChrome, "Daily planning", "https://example.com/plan"),
     AnimationState::Writing,
     [](UserConfig& c) {
         site_rule(c, "planning", "writing");
         site_rule(c, "example.com", "social");
     }},
    {"EarlierSiteRuleOnAddressWins", seen(kChrome, "Daily planning", "https://example.com/plan"),
     AnimationState::Social,
     [](UserConfig& c) {
         site_rule(c, "example.com", "social");
         site_rule(c, "planning", "writing");
     }},
    {"SiteRuleIgnore", seen(kChrome, {}, "https://www.youtube.com/watch?v=1", true),
     AnimationState::IdleMusic, [](UserConfig& c) { site_rule(c, "youtube", "ignore"); }},
    {"SiteRuleUnknownCategory", seen(kChrome, {}, "https://www.youtube.com/watch?v=1"),
     AnimationState::Idle, [](UserConfig& c) { site_rule(c, "youtube", "videos"); }},
    {"SiteRuleCustomCategory", seen(kChrome, {}, "https://example.org/course", true),
     AnimationState::ReadingMusic,
     [](UserConfig& c) {
         c.custom_categories.push_back(CustomCategory{"study", "Study", RuleCategory::reading});
         site_rule(c, "example.org/course", "study");
     }},

    // Built-in site lists on the address, one entry of each list.
    {"SocialSite", seen(kChrome, {}, "https://www.reddit.com/r/cpp"), AnimationState::Social},
    {"SocialSiteXHost", seen(kChrome, {}, "https://x.com/home"), AnimationState::Social},
    {"SocialSiteXHostWww", seen(kChrome, {}, "https://WWW.X.COM/home"), AnimationState::Social},
    {"HostEndingInXIsNotX", seen(kChrome, {}, "https://linux.com/news"), AnimationState::Browsing},
    {"EntertainmentSite", seen(kChrome, {}, "https://www.netflix.com/browse"),
     AnimationState::Entertainment},
    {"EntertainmentMaxHost", seen(kChrome, {}, "https://max.com/"), AnimationState::Entertainment},
    {"CodingSite", seen(kChrome, {}, "https://github.com/org/repo", true),
     AnimationState::CodingMusic},
    {"CodingConsoleHost", seen(kChrome, {}, "https://us-east-1.console.aws.amazon.com/ec2"),
     AnimationState::Coding},
    {"WritingSite", seen(kChrome, {}, "https://docs.google.com/document/d/1"),
     AnimationState::Writing},
    {"WritingConfluenceWiki", seen(kChrome, {}, "https://acme.atlassian.net/wiki/spaces/x", true),
     AnimationState::WritingMusic},
    {"ReadingSite", seen(kChrome, {}, "https://en.wikipedia.org/wiki/Alligator"),
     AnimationState::Reading},
    {"ReadingSubstackPublication", seen(kChrome, {}, "https://someone.substack.com/p/post", true),
     AnimationState::ReadingMusic},
    {"VideoSite", seen(kChrome, {}, "https://meet.google.com/abc-defg-hij"),
     AnimationState::VideoCall},
    {"WorkChatSite", seen(kChrome, {}, "https://app.slack.com/client/T1"),
     AnimationState::WorkChat},
    {"PersonalChatSite", seen(kChrome, {}, "https://web.whatsapp.com/"), AnimationState::Chatting},
    {"EmailSite", seen(kChrome, {}, "https://mail.google.com/mail/u/0/", true),
     AnimationState::Email},
    {"EmailProtonPath", seen(kChrome, {}, "https://account.proton.me/mail"), AnimationState::Email},
    {"AddressSocialBeforeCoding",
     seen(kChrome, {}, "https://twitter.com/share?u=https://github.com/x"), AnimationState::Social},
    {"AddressListsBeforeTitleLists",
     seen(kChrome, "Pull request #12", "https://www.youtube.com/watch"), AnimationState::Social},

    // Built-in site lists on the title, social and entertainment last.
    {"TitleCodingPhrase", seen(kChrome, "Fix crash by ana · Pull Request #42"),
     AnimationState::Coding},
    {"TitleWorkBeforeSocial", seen(kChrome, "pull request shared on twitter.com"),
     AnimationState::Coding},
    {"TitleSocialHost", seen(kChrome, "Home / x.com - reddit.com"), AnimationState::Social},
    {"TitleWritingPhrase", seen(kChrome, "Quarterly plan - Google Docs"), AnimationState::Writing},
    {"TitleEmailHost", seen(kChrome, "Inbox (3) - ana@gmail.com - Gmail"), AnimationState::Email},
    {"TitleEntertainment", seen(kChrome, "Watch on netflix.com"), AnimationState::Entertainment},

    // Full Unicode lower-casing of titles, addresses and patterns.
    {"DottedCapitalIInTitle", seen(kChrome, "İSTANBUL TRIP"), AnimationState::Reading,
     [](UserConfig& c) { site_rule(c, "i\u0307stanbul", "reading"); }},
    {"DottedCapitalIInPattern", seen(kChrome, "i\u0307stanbul trip"), AnimationState::Reading,
     [](UserConfig& c) { site_rule(c, "İstanbul", "reading"); }},
    {"GreekSigmaInTitle", seen(kChrome, "ΣΟΦΙΑ ΣΗΜΕΙΩΣΕΙΣ"), AnimationState::Writing,
     [](UserConfig& c) {
         site_rule(c,
                   "\u03c3\u03bf\u03c6\u03b9\u03b1 "
                   "\u03c3\u03b7\u03bc\u03b5\u03b9\u03c9\u03c3\u03b5\u03b9\u03c2",
                   "writing");
     }},
    {"GreekSigmaInPattern",
     seen("org.example."
          "\u03c3\u03b7\u03bc\u03b5\u03b9\u03c9\u03c3\u03b5\u03b9\u03c2"),
     AnimationState::Writing, [](UserConfig& c) { app_rule(c, "ΣΗΜΕΙΩΣΕΙΣ", "writing"); }},
};

INSTANTIATE_TEST_SUITE_P(Observations, DetermineStateTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(ResolveCategoryTest, MapsIdsAndCustomCategories) {
    std::vector<CustomCategory> custom = {
        CustomCategory{"focus", "Focus", RuleCategory::coding},
        CustomCategory{"email", "Mail", RuleCategory::social},
    };
    EXPECT_EQ(resolve_category("work-chat", {}), AppCategory::WorkChat);
    EXPECT_EQ(resolve_category("video-conference", {}), AppCategory::VideoConference);
    EXPECT_EQ(resolve_category("ignore", {}), AppCategory::Other);
    EXPECT_EQ(resolve_category("", {}), AppCategory::Other);
    EXPECT_EQ(resolve_category(" coding", {}), AppCategory::Other);
    EXPECT_EQ(resolve_category("focus", custom), AppCategory::Coding);
    EXPECT_EQ(resolve_category("Focus", custom), AppCategory::Other);
    EXPECT_EQ(resolve_category("email", custom), AppCategory::Social);
}

TEST(CategorizeAppTest, DistinguishesOtherFromBrowsing) {
    const UserConfig config = UserConfig::defaults();
    EXPECT_EQ(categorize_app("org.example.calculator", {}, {}, config), AppCategory::Other);
    EXPECT_EQ(categorize_app("org.mozilla.firefox", {}, {}, config), AppCategory::Browsing);
    EXPECT_EQ(
        categorize_app("com.google.chrome", Opt{"Example"}, Opt{"https://example.com/"}, config),
        AppCategory::Browsing);
}

}  // namespace
}  // namespace pondrik
