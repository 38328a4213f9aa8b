#include "config/user_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "json/parse.h"

namespace {

using pondrik::RuleCategory;
using pondrik::UserConfig;
using pondrik::json::Style;

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(PONDRIK_FIXTURES_DIR) + "/config/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string text_error(std::string_view text) {
    auto r = pondrik::read_user_config_text(text);
    return r.ok() ? "ok" : r.error();
}

std::string value_error(std::string_view text) {
    auto parsed = pondrik::json::parse(text);
    EXPECT_TRUE(parsed.ok()) << text;
    auto r = pondrik::read_user_config_value(*parsed);
    return r.ok() ? "ok" : r.error();
}

bool has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

TEST(RuleCategory, FromIdComparesExactly) {
    EXPECT_EQ(RuleCategory::from_id("work-chat"), RuleCategory::work_chat);
    EXPECT_EQ(RuleCategory::from_id("work-chat")->index(), 3u);
    EXPECT_EQ(RuleCategory::from_id("ignore"), RuleCategory::ignore);
    for (const char* id : {"Work-chat", " work-chat", "work-chat ", "work_chat", "", "news"}) {
        EXPECT_FALSE(RuleCategory::from_id(id)) << id;
    }
    for (std::size_t i = 0; i < RuleCategory::kCount; ++i) {
        EXPECT_EQ(RuleCategory::from_id(RuleCategory::kIds[i])->index(), i);
    }
}

TEST(UserConfig, DefaultsWrittenMatchTheGoldenFile) {
    EXPECT_EQ(pondrik::write_user_config(UserConfig::defaults(), Style::indented),
              fixture("defaults.json"));
    EXPECT_EQ(
        pondrik::write_user_config(UserConfig::defaults(), Style::compact),
        R"({"app_rules":[],"site_rules":[],"browsers":["com.apple.safari","com.google.chrome",)"
        R"("org.mozilla.firefox","com.brave.browser","com.microsoft.edgemac",)"
        R"("company.thebrowser.browser","com.operasoftware"],"focus_mode":"normal",)"
        R"("flow_categories":["coding","writing","reading"],"tired_categories":["browsing",)"
        R"("chatting","work-chat"],"work_profile":"builder","awareness_targets":[],)"
        R"("custom_categories":[],"llm_enabled":true,"goal":null})");
}

TEST(UserConfig, EveryMemberRoundTripsThroughBothForms) {
    std::string text = fixture("full.json");
    auto config = pondrik::read_user_config_text(text);
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(config->overuse_target, "youtube.com");
    EXPECT_EQ(config->custom_categories.at(0).base, RuleCategory::reading);
    EXPECT_EQ(config->awareness_targets.at(1).threshold_secs, 1800u);
    EXPECT_FALSE(config->llm_enabled);
    ASSERT_TRUE(config->goal);
    EXPECT_EQ(config->goal->max_switches_per_hr, 15u);
    EXPECT_EQ(pondrik::write_user_config(*config, Style::indented), text);
    auto again = pondrik::read_user_config_value(
        *pondrik::json::parse(pondrik::write_user_config(*config, Style::compact)));
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(*again, *config);
}

TEST(UserConfig, AbsentNullAndUnknownReadAsDefaults) {
    for (const char* text : {"{}", "[]", R"({"x":1,"x":[{}],"theme":"dark"})", R"({"goal":null})",
                             R"({"overuse_target":null})"}) {
        auto r = pondrik::read_user_config_text(text);
        ASSERT_TRUE(r.ok()) << text << ": " << r.error();
        EXPECT_EQ(*r, UserConfig::defaults()) << text;
        EXPECT_FALSE(has(pondrik::write_user_config(*r, Style::compact), "overuse_target"));
    }
    auto r = pondrik::read_user_config_text(
        R"({"app_rules":[{"pattern":"a","category":"coding","note":"x","note":1}],)"
        R"("awareness_targets":[{"pattern":"reddit"}],"goal":{}})");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(has(pondrik::write_user_config(*r, Style::compact),
                    R"({"app_rules":[{"pattern":"a","category":"coding"}],"site_rules")"));
    EXPECT_TRUE(has(pondrik::write_user_config(*r, Style::compact),
                    R"("awareness_targets":[{"pattern":"reddit","threshold_secs":1800}])"));
    EXPECT_TRUE(
        has(pondrik::write_user_config(*r, Style::compact),
            R"("goal":{"enabled":false,"distracting_categories":["social","entertainment"]})"));
}

TEST(UserConfig, KnownKeyTwiceIsRefusedUnknownTwiceIgnored) {
    EXPECT_TRUE(has(text_error(R"({"focus_mode":"chill","focus_mode":"monk"})"),
                    "duplicate field `focus_mode`"));
    EXPECT_TRUE(has(text_error(R"({"goal":{"enabled":true,"enabled":false}})"),
                    "duplicate field `enabled`"));
    EXPECT_EQ(text_error(R"({"legacy":1,"legacy":2,"app_rules":[]})"), "ok");
}

TEST(UserConfig, RulesGivenAsArraysLoad) {
    auto r = pondrik::read_user_config_text(
        R"({"app_rules":[["slack","work-chat"]],"custom_categories":[["n","News","reading"]]})");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->app_rules.at(0).pattern, "slack");
    EXPECT_EQ(r->app_rules.at(0).category, "work-chat");
    EXPECT_TRUE(has(text_error(R"({"app_rules":[["slack"]]})"),
                    "invalid length 1, expected struct AppRule with 2 elements"));
    EXPECT_TRUE(has(text_error("[[],[],[],\"normal\",null,[],[],\"builder\",[],[],true,null,1]"),
                    "invalid length 13"));
}

TEST(UserConfig, RefusesWhatIsNotItsType) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"browsers":null})", "invalid type: null, expected an array"},
        {R"({"llm_enabled":"yes"})", "expected a boolean"},
        {R"({"awareness_targets":[{"pattern":"a","threshold_secs":1800.0}]})", "floating point"},
        {R"({"awareness_targets":[{"pattern":"a","threshold_secs":-1}]})", "invalid value"},
        {R"({"awareness_targets":[{"pattern":"a","threshold_secs":null}]})", "expected u64"},
        {R"({"custom_categories":[{"id":"x","label":"X","base":"Coding"}]})",
         "unknown variant `Coding`, expected one of `coding`, `writing`, `reading`, "
         "`work-chat`, `personal-chat`, `video-conference`, `browsing`, `social`, "
         "`entertainment`, `email`, `ignore`"},
        {R"({"app_rules":[{"pattern":"a"}]})", "missing field `category`"},
        {R"({"goal":{"distracting_categories":[1]}})", "expected a string"},
        {"\"config\"", "expected struct UserConfig"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(has(text_error(c.text), c.error)) << c.text << " -> " << text_error(c.text);
        EXPECT_TRUE(has(value_error(c.text), c.error)) << c.text << " -> " << value_error(c.text);
    }
    auto r = pondrik::read_user_config_text(
        R"({"custom_categories":[{"id":"x","label":"X","base":{"coding":null}}]})");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->custom_categories.at(0).base, RuleCategory::coding);
}

TEST(UserConfig, ValueFormReportsTheFirstBadKeyInByteOrder) {
    EXPECT_EQ(value_error(R"({"goal":5,"browsers":7})"),
              "invalid type: integer `7`, expected an array");
    EXPECT_TRUE(has(text_error(R"({"goal":5,"browsers":7})"), "expected struct FocusGoal"));
}

TEST(UserConfig, CopiesAreIndependent) {
    UserConfig a;
    a.goal = pondrik::FocusGoal{};
    UserConfig b = a;
    b.goal->distracting_categories.push_back("email");
    b.browsers.clear();
    EXPECT_EQ(a.goal->distracting_categories.size(), 2u);
    EXPECT_EQ(a.browsers.size(), 7u);
}

}  // namespace
