#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "activity/frontmost.h"

namespace {

using namespace std::chrono_literals;
using pondrik::FrontmostAppReader;
using pondrik::FrontWindow;

struct FakeWindows : pondrik::FrontWindowReader {
    std::optional<FrontWindow> front;
    std::optional<FrontWindow> front_window() override { return front; }
};

struct FakeTitles : pondrik::WindowTitleReader {
    std::optional<std::string> title;
    std::optional<std::string> window_title(const FrontWindow&) override { return title; }
    bool titles_trusted() override { return title.has_value(); }
};

struct FakeRunner : pondrik::BrowserAddressRunner {
    std::optional<std::string> answer;
    std::vector<std::string> scripts;
    std::vector<pondrik::BrowserQuery> queries;
    std::optional<std::string> run_query(const pondrik::BrowserQuery& query) override {
        scripts.push_back(query.script);
        queries.push_back(query);
        return answer;
    }
};

class FrontmostReaderTest : public ::testing::Test {
protected:
    void front(const std::string& app_id, std::optional<std::string> title) {
        windows_.front = FrontWindow{app_id, 42, 4242};
        titles_.title = std::move(title);
    }
    FakeWindows windows_;
    FakeTitles titles_;
    FakeRunner runner_;
    std::chrono::steady_clock::time_point now_{};
    FrontmostAppReader reader_{windows_, titles_, &runner_, [this] { return now_; }};
};

TEST_F(FrontmostReaderTest, NoFrontWindowGivesNoReading) {
    EXPECT_EQ(reader_.get_frontmost_app(), std::nullopt);
    EXPECT_TRUE(runner_.scripts.empty());
}

TEST_F(FrontmostReaderTest, ChromiumAddressIsReusedForFifteenSecondsWhileTitleStays) {
    runner_.answer = "https://github.com/x\nx - repo\n";
    front("com.google.Chrome", "x - repo - Google Chrome");
    auto first = reader_.get_frontmost_app();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bundle_id, "com.google.Chrome");
    EXPECT_EQ(first->window_title, "x - repo - Google Chrome");
    EXPECT_EQ(first->browser_url, "https://github.com/x");
    ASSERT_EQ(runner_.scripts.size(), 1u);
    EXPECT_EQ(runner_.scripts[0],
              "tell application id \"com.google.Chrome\" to get (URL of active tab of front "
              "window) & linefeed & (title of active tab of front window)");

    runner_.answer = "https://other.example/\nx - repo\n";
    now_ += 14999ms;
    EXPECT_EQ(reader_.get_frontmost_app()->browser_url, "https://github.com/x");
    EXPECT_EQ(runner_.scripts.size(), 1u);

    now_ += 1ms;
    EXPECT_EQ(reader_.get_frontmost_app()->browser_url, "https://other.example/");
    EXPECT_EQ(runner_.scripts.size(), 2u);

    // A changed title asks at once, even inside the 15 s.
    titles_.title = "x - repo (1) - Google Chrome";
    reader_.get_frontmost_app();
    EXPECT_EQ(runner_.scripts.size(), 3u);
}

TEST_F(FrontmostReaderTest, FailedQueryIsRememberedLikeASuccessfulOne) {
    front("com.brave.Browser", "Tab");
    runner_.answer = std::nullopt;
    EXPECT_EQ(reader_.get_frontmost_app()->browser_url, std::nullopt);
    runner_.answer = "https://example.com/\nTab\n";
    now_ += 5s;
    EXPECT_EQ(reader_.get_frontmost_app()->browser_url, std::nullopt);
    EXPECT_EQ(runner_.scripts.size(), 1u);
}

TEST_F(FrontmostReaderTest, WhichApplicationsAreAsked) {
    struct Case {
        const char* app_id;
        bool asked;
    };
    const Case cases[] = {
        {"com.apple.Safari", true},
        {"com.microsoft.edgemac.Beta", true},
        {"com.operasoftware.Opera", true},
        {"company.thebrowser.Browser", true},
        {"org.mozilla.firefox", false},
        {"com.vivaldi.Vivaldi", false},
        {"com.apple.Terminal", false},
        {"com.google.Chrome\" to quit", false},
        {"com.google.chrome app", false},
        {"com.google.chrome\xc3\xa9", false},
        // Linux desktop-entry ids of the browsers the extension runs in.
        {"chromium", true},
        {"google-chrome-beta", true},
        {"brave-browser", true},
        {"microsoft-edge", true},
        {"opera", true},
        {"vivaldi-stable", true},
        {"firefox-esr", false},
        {"org.gnome.Epiphany", false},
    };
    for (const auto& c : cases) {
        FakeRunner runner;
        runner.answer = "https://example.com/\n\n";
        FrontmostAppReader reader(windows_, titles_, &runner, [this] { return now_; });
        front(c.app_id, std::nullopt);
        const auto app = reader.get_frontmost_app();
        ASSERT_TRUE(app);
        EXPECT_EQ(runner.scripts.size(), c.asked ? 1u : 0u) << c.app_id;
        EXPECT_EQ(app->browser_url.has_value(), c.asked) << c.app_id;
        if (c.asked) {
            // The front window's process and title go with the question.
            EXPECT_EQ(runner.queries.at(0).pid, 4242);
            EXPECT_EQ(runner.queries.at(0).window_title, std::nullopt);
        }
    }
    EXPECT_EQ(pondrik::browser_script_for("com.apple.Safari"),
              "tell application \"Safari\" to get (URL of front document) & linefeed & (name of "
              "front document)");
}

TEST_F(FrontmostReaderTest, WithoutRunnerEveryAddressIsAbsent) {
    FrontmostAppReader reader(windows_, titles_, nullptr);
    front("com.google.Chrome", "Tab");
    const auto app = reader.get_frontmost_app();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->window_title, "Tab");
    EXPECT_EQ(app->browser_url, std::nullopt);
}

TEST(AddressFromBrowserAnswer, Table) {
    struct Case {
        std::string answer;
        std::optional<std::string> window_title;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"  https://a.example/ \r\nA Title\r\n", "A Title - Chrome", "https://a.example/"},
        {"https://a.example/", "Anything", "https://a.example/"},
        {"https://a.example/\nOther Tab\n", "A Title - Chrome", std::nullopt},
        {"https://a.example/\nOther Tab\n", std::nullopt, "https://a.example/"},
        // An empty address line is no address: the title below it never takes its place.
        {"\n\nA Title", "A Title", std::nullopt},
        {"\nNew Tab\n", "New Tab - Chromium", std::nullopt},
        {" \r\nhttps://github.com/x\n", "https://github.com/x - Chromium", std::nullopt},
        {" \n \n", "A Title", std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"https://a.example/\xff\nA", "A", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pondrik::address_from_browser_answer(c.answer, c.window_title), c.expected)
            << c.answer;
    }
}

}  // namespace
