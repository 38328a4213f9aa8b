#include "activity/frontmost.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using pondrik::extract_domain;
using pondrik::is_new_tab_url;
using pondrik::tab_matches_window_title;

TEST(IsNewTabUrl, Table) {
    struct Case {
        const char* url;
        bool expected;
    };
    const Case cases[] = {
        {"chrome://newtab/", true},
        {"chrome://newtab", true},
        {"ABOUT:BLANK", true},
        {"about:newtab", true},
        {"about:home", true},
        {"chrome-search://local-ntp/local-ntp.html", true},
        {"arc://newtab", true},
        {"edge://newtab/", true},
        {"brave://newtab", true},
        {"vivaldi://newtab", true},
        {"Opera://StartPage", true},
        {"https://newtab.example.com/", false},
        {"about:preferences", false},
        {"", false},
        {" chrome://newtab", false},
        // Non-ASCII text lower-cases in full: the Kelvin sign becomes "k".
        {"about:blan\u212a", true},
        {"\u00e9dge://newtab", false},
        {"opera://startpag\u00c9", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_new_tab_url(c.url), c.expected) << c.url;
    }
}

TEST(ExtractDomain, Table) {
    struct Case {
        const char* url;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"HTTPS://GitHub.COM:8443/org/repo?x=1", "github.com"},
        {"http://localhost:3000", "localhost"},
        {"https://www.example.com/", "www.example.com"},
        {"https://user@host.example/path", "user@host.example"},
        {"https://example.com?q=1", "example.com?q=1"},
        {"https://  spaced.example  /", "spaced.example"},
        {"https://ÉCOLE.example/", "école.example"},
        {"https:///path", std::nullopt},
        {"https://", std::nullopt},
        {"ftp://example.com/", std::nullopt},
        {"example.com/path", std::nullopt},
        {"chrome://newtab", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extract_domain(c.url), c.expected) << c.url;
    }
}

TEST(TabMatchesWindowTitle, Table) {
    const std::string forty = "0123456789012345678901234567890123456789";
    struct Case {
        std::string tab;
        std::optional<std::string> window;
        bool expected;
    };
    const Case cases[] = {
        {"Inbox", "Inbox - Google Chrome", true},
        {"  Inbox \n", "Inbox - Google Chrome", true},
        {"Inbox", "Drafts - Google Chrome", false},
        {"inbox", "Inbox - Google Chrome", false},
        {"", "Anything", true},
        {" \t", "Anything", true},
        {"Inbox", std::nullopt, true},
        {"Inbox", "", false},
        {forty, forty.substr(0, 30) + " - Brave", true},
        {forty, forty.substr(0, 29) + " - Brave", false},
        // Thirty characters, not thirty bytes.
        {std::string(35, 'a') + "é", std::string(30, 'a') + "!", true},
        {"ééééééééééééééééééééééééééééééééééé", "éééééééééééééééééééééééééééééé", true},
        {"ééééééééééééééééééééééééééééééééééé", "ééééééééééééééé", false},
        // Non-breaking space is white space too.
        {"\u00a0Inbox\u00a0", "Inbox - Chrome", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tab_matches_window_title(c.tab, c.window), c.expected)
            << "tab=" << c.tab << " window=" << c.window.value_or("<none>");
    }
}

}  // namespace

namespace {

pondrik::UserConfig config_with(std::vector<pondrik::AppRule> rules) {
    pondrik::UserConfig config;
    config.app_rules = std::move(rules);
    config.custom_categories.push_back({"hidden", "Hidden", pondrik::RuleCategory::ignore});
    return config;
}

TEST(IsTransparentApp, Table) {
    const auto config = config_with({
        {"com.example.tool", "coding"},
        {"Com.Example", "ignore"},
        {"custom.hidden", "hidden"},
        {"case.sensitive", "Ignore"},
    });
    struct Case {
        const char* bundle_id;
        bool expected;
    };
    const Case cases[] = {
        {"com.brightfen.pondrik", true},
        {"com.apple.finder", true},
        {"COM.APPLE.Spotlight", true},
        {"com.apple.screencaptureui.helper", true},
        {"com.techsmith.snagit2024", true},
        // A matching rule of another category earlier in the list does not stop the search.
        {"com.example.tool", true},
        {"com.example.other", true},
        // Custom categories are not consulted, whatever their base; ids are exact.
        {"custom.hidden", false},
        {"case.sensitive", false},
        {"com.apple.Terminal", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pondrik::is_transparent_app(c.bundle_id, config), c.expected) << c.bundle_id;
    }
    EXPECT_TRUE(pondrik::is_transparent_app("anything", config_with({{"", "ignore"}})));
    EXPECT_FALSE(pondrik::is_transparent_app("anything", pondrik::UserConfig{}));
}

}  // namespace
