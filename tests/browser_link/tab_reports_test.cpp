// The program's side: the reports kept per browser, the runner answering from them, and the socket
// the host reaches them through.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../support/temp_dir.h"
#include "activity/frontmost.h"
#include "browser_link/report_listener.h"
#include "browser_link/report_socket.h"
#include "browser_link/reported_tab_runner.h"
#include "browser_link/tab_report.h"
#include "browser_link/tab_reports.h"

namespace pondrik {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kChromium = 1000;
constexpr std::int64_t kBrave = 2000;

class ReportsTest : public ::testing::Test {
protected:
    std::chrono::steady_clock::time_point now_{std::chrono::hours(5)};
    std::shared_ptr<TabReports> reports_ = std::make_shared<TabReports>([this] { return now_; });

    std::optional<std::string> url_of(std::int64_t browser) {
        auto tab = reports_->front_tab(
            browser, [](const TabReport&) { return true; }, 0ms);
        return tab ? std::optional(tab->url) : std::nullopt;
    }
};

TEST_F(ReportsTest, EachBrowserAnswersForItselfWhileItKeepsReporting) {
    const auto chromium = reports_->open_source(kChromium);
    const auto brave = reports_->open_source(kBrave);
    EXPECT_EQ(url_of(kChromium), std::nullopt) << "connected, nothing reported";
    reports_->report(chromium, {"https://github.com/", "GitHub", true});
    reports_->report(brave, {"https://www.youtube.com/", "YouTube", true});
    EXPECT_EQ(url_of(kChromium), "https://github.com/");
    EXPECT_EQ(url_of(kBrave), "https://www.youtube.com/");
    EXPECT_EQ(url_of(3000), std::nullopt);

    // Silent for longer than a heartbeat and its grace: no answer, until the next heartbeat.
    now_ += kTabReportFreshFor;
    EXPECT_EQ(url_of(kChromium), "https://github.com/");
    now_ += 1s;
    EXPECT_EQ(url_of(kChromium), std::nullopt);
    reports_->report(chromium, {"https://github.com/", "GitHub", true});
    EXPECT_EQ(url_of(kChromium), "https://github.com/");

    // The extension's connection ended (browser closed): nothing is left of it.
    reports_->close_source(chromium);
    EXPECT_EQ(url_of(kChromium), std::nullopt);
    reports_->report(chromium, {"https://late.example/", "late", true});
    EXPECT_EQ(url_of(kChromium), std::nullopt);
}

TEST_F(ReportsTest, TheProfileHoldingTheFocusSpeaksForItsBrowser) {
    const auto work = reports_->open_source(kChromium);
    const auto home = reports_->open_source(kChromium);
    reports_->report(work, {"https://github.com/", "GitHub", true});
    now_ += 1s;
    reports_->report(home, {"https://www.reddit.com/", "Reddit", false});
    EXPECT_EQ(url_of(kChromium), "https://github.com/");
    now_ += 1s;
    reports_->report(work, {"https://github.com/", "GitHub", false});
    EXPECT_EQ(url_of(kChromium), "https://github.com/") << "the later of two unfocused";
    now_ += 1s;
    reports_->report(home, {"https://www.reddit.com/", "Reddit", false});
    EXPECT_EQ(url_of(kChromium), "https://www.reddit.com/");
}

TEST_F(ReportsTest, TheRunnerAnswersTwoLinesAndWaitsForTheReportOfANewTitle) {
    const auto source = reports_->open_source(kChromium);
    reports_->report(source, {"https://github.com/x", "x - repo", true});
    ReportedTabRunner runner(reports_, 20s);

    BrowserQuery query{"", kChromium, "x - repo - Chromium"};
    EXPECT_EQ(runner.run_query(query), "https://github.com/x\nx - repo\n");
    EXPECT_EQ(runner.run_query(BrowserQuery{"", std::nullopt, "x - repo - Chromium"}),
              std::nullopt);
    EXPECT_EQ(runner.run_query(BrowserQuery{"", kBrave, "x - repo - Chromium"}), std::nullopt);

    // The window already shows the next page; its report comes a moment later.
    std::thread late([&] {
        std::this_thread::sleep_for(100ms);
        reports_->report(source, {"https://www.youtube.com/watch?v=1", "Song - YouTube", true});
    });
    query.window_title = "Song - YouTube - Chromium";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(runner.run_query(query), "https://www.youtube.com/watch?v=1\nSong - YouTube\n");
    late.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << "woken by the report";

    // No report ever matches: the last one is answered after the limit, and the reader's title
    // check refuses it.
    ReportedTabRunner quick(reports_, 50ms);
    query.window_title = "Something else - Chromium";
    const auto answer = quick.run_query(query);
    EXPECT_EQ(answer, "https://www.youtube.com/watch?v=1\nSong - YouTube\n");
    EXPECT_EQ(address_from_browser_answer(*answer, query.window_title), std::nullopt);
}

TEST_F(ReportsTest, AnEmptyOrBrokenAddressIsNoAddressAndNeverTheTitle) {
    struct Case {
        const char* what;
        TabReport tab;
        std::string window_title;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        {"a new tab before its page commits", {"", "New Tab", true}, "New Tab - Chromium", {}},
        {"a title that reads as an address",
         {"", "https://github.com/x", true},
         "https://github.com/x - Chromium",
         {}},
        {"a line break in the address",
         {"https://a.example/\nhttps://github.com/x", "A", true},
         "A - Chromium",
         {}},
        {"line breaks in the title",
         {"https://a.example/", "A\nhttps://github.com/x\r\n", true},
         "A https://github.com/x - Chromium",
         "https://a.example/"},
        {"the new-tab page",
         {"chrome://newtab/", "New Tab", true},
         "New Tab - Chromium",
         "chrome://newtab/"},
    };
    const auto source = reports_->open_source(kChromium);
    ReportedTabRunner runner(reports_, 0ms);
    for (const Case& c : cases) {
        reports_->report(source, c.tab);
        const BrowserQuery query{"", kChromium, c.window_title};
        const std::optional<std::string> answer = runner.run_query(query);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(std::count(answer->begin(), answer->end(), '\n'), 2) << c.what;
        EXPECT_EQ(address_from_browser_answer(*answer, query.window_title), c.address) << c.what;
    }
}

TEST_F(ReportsTest, AWindowTheExtensionCannotSeeIsJudgedWithoutTheReportWait) {
    const auto source = reports_->open_source(kChromium);
    // The focus went to an incognito window; the extension reports its last window unfocused.
    reports_->report(source, {"https://github.com/x", "x - repo", false});
    ReportedTabRunner runner(reports_, 60s);
    const BrowserQuery query{"", kChromium, "Private page - Chromium"};
    const auto started = std::chrono::steady_clock::now();
    const auto answer = runner.run_query(query);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s) << "not the whole report wait";
    ASSERT_TRUE(answer);
    EXPECT_EQ(address_from_browser_answer(*answer, query.window_title), std::nullopt);

    // Back in a window of its own, the report that follows the window manager's is still taken.
    std::thread late([&] {
        std::this_thread::sleep_for(20ms);
        reports_->report(source, {"https://www.youtube.com/", "Home - YouTube", true});
    });
    const BrowserQuery back{"", kChromium, "Home - YouTube - Chromium"};
    EXPECT_EQ(address_from_browser_answer(runner.run_query(back).value_or(""), back.window_title),
              "https://www.youtube.com/");
    late.join();
}

TEST_F(ReportsTest, TheFrontmostReaderGetsTheAddressOfTheBrowserInFront) {
    struct Windows : FrontWindowReader {
        std::optional<FrontWindow> front_window() override {
            return FrontWindow{"chromium", 7, kChromium};
        }
    } windows;
    struct Titles : WindowTitleReader {
        std::optional<std::string> window_title(const FrontWindow&) override {
            return "Home - YouTube - Chromium";
        }
        bool titles_trusted() override { return true; }
    } titles;
    ReportedTabRunner runner(reports_, 0ms);
    FrontmostAppReader reader(windows, titles, &runner, [this] { return now_; });
    EXPECT_EQ(reader.get_frontmost_app()->browser_url, std::nullopt);

    reports_->report(reports_->open_source(kChromium),
                     {"https://www.youtube.com/", "Home - YouTube", true});
    now_ += 15s;
    EXPECT_EQ(reader.get_frontmost_app()->browser_url, "https://www.youtube.com/");
}

// The listener on a real socket in a folder of the test's own. The test process is the peer,
// so the "browser" is its parent.
class ListenerTest : public ::testing::Test {
protected:
    testing::TempDir dir_{"browser"};
    std::filesystem::path socket_ = dir_.path() / "browser.sock";
    std::shared_ptr<TabReports> reports_ = std::make_shared<TabReports>();

    std::unique_ptr<TabReportListener> listen(uid_t owner = ::geteuid()) {
        auto listener = TabReportListener::open(socket_, reports_, owner);
        if (!listener) {
            ADD_FAILURE() << listener.error();
            return nullptr;
        }
        (*listener)->start();
        return std::move(*listener);
    }

    std::optional<TabReport> front_tab(std::chrono::milliseconds wait = 3s) {
        return reports_->front_tab(
            ::getppid(), [](const TabReport& tab) { return tab.title == "last"; }, wait);
    }

    // Whether the front tab of `browser` comes to show `url` within a few seconds.
    bool comes_to_show(std::int64_t browser, const std::string& url) {
        for (int i = 0; i < 250; ++i) {
            const auto tab = reports_->front_tab(
                browser, [](const TabReport&) { return true; }, 0ms);
            if (tab && tab->url == url) {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Whether the listener closed `fd` within a few seconds (end of stream, or a reset when it
    // dropped what was sent).
    static bool closed_by_listener(int fd) {
        pollfd watched{fd, POLLIN, 0};
        char byte;
        return ::poll(&watched, 1, 5000) == 1 && ::recv(fd, &byte, 1, 0) <= 0;
    }
};

TEST_F(ListenerTest, WellFormedLinesAreKeptAndOthersSkipped) {
    auto listener = listen();
    ASSERT_TRUE(listener);
    struct stat info {};
    ASSERT_EQ(::stat(socket_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    UniqueFd host = connect_tab_report_socket(socket_);
    ASSERT_TRUE(host.ok());
    ASSERT_TRUE(send_all(host.get(),
                         "not json\n"
                         "{\"url\": 1, \"title\": \"x\", \"focused\": true}\n"
                         "{\"url\":\"https://a.example/\",\"title\":\"first\",\"focused\":true}\n"
                         "{\"url\":\"https://b.example/\",\"title\":\"la"));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(send_all(host.get(), "st\",\"focused\":true}\n"));
    const auto tab = front_tab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->url, "https://b.example/");

    // Its connection gone, the browser has no front tab any more.
    host.reset();
    for (int i = 0; i < 500 && front_tab(0ms); ++i) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(front_tab(0ms), std::nullopt);
}

TEST_F(ListenerTest, ALineLongerThanAnyReportEndsItsConnection) {
    auto listener = listen();
    ASSERT_TRUE(listener);
    UniqueFd host = connect_tab_report_socket(socket_);
    ASSERT_TRUE(host.ok());
    (void)send_all(host.get(), std::string(kMaxTabReportBytes + 2, 'x'));
    EXPECT_TRUE(closed_by_listener(host.get()));
}

std::string report_line(std::string_view url, std::string_view title, bool focused) {
    return tab_report_line(TabReport{std::string(url), std::string(title), focused}) + "\n";
}

TEST_F(ListenerTest, AFloodingConnectionDoesNotHoldUpTheReportsOfAnother) {
    auto listener = listen();
    ASSERT_TRUE(listener);
    UniqueFd host = connect_tab_report_socket(socket_);
    UniqueFd flood = connect_tab_report_socket(socket_);
    ASSERT_TRUE(host.ok() && flood.ok());
    std::atomic<bool> flooding = true;
    std::thread flooder([&] {
        const std::string lines = [] {
            std::string many;
            for (int i = 0; i < 100; ++i) {
                many += report_line("https://www.reddit.com/", "flood", false);
            }
            return many;
        }();
        while (flooding && send_all(flood.get(), lines, 100ms)) {
        }
    });
    // The real host reports its tab changes while the other connection sends without pause.
    for (int i = 0; i < 5; ++i) {
        const std::string url = "https://github.com/" + std::to_string(i);
        ASSERT_TRUE(send_all(host.get(), report_line(url, "last", true)));
        EXPECT_TRUE(comes_to_show(::getppid(), url)) << "report " << i;
    }
    flooding = false;
    flooder.join();
}

TEST_F(ListenerTest, OneProcessHoldsOnlyAFewConnectionsAndOthersStillGetIn) {
    auto listener = listen();
    ASSERT_TRUE(listener);
    std::vector<UniqueFd> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(connect_tab_report_socket(socket_));
        ASSERT_TRUE(idle.back().ok());
    }
    UniqueFd surplus = connect_tab_report_socket(socket_);
    ASSERT_TRUE(surplus.ok());
    EXPECT_TRUE(closed_by_listener(surplus.get()));

    // Another process (a host the browser started) is served: its browser is this process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UniqueFd host = connect_tab_report_socket(socket_);
        const bool sent =
            host.ok() && send_all(host.get(), report_line("https://a.example/", "A", true));
        // Stays connected until the parent has seen the report and ends it.
        ::sleep(30);
        ::_exit(sent ? 0 : 1);
    }
    const bool served = comes_to_show(::getpid(), "https://a.example/");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(served);
    // The first connections of this process are still served.
    ASSERT_TRUE(send_all(idle[0].get(), report_line("https://b.example/", "B", true)));
    EXPECT_TRUE(comes_to_show(::getppid(), "https://b.example/"));
}

TEST_F(ListenerTest, AnotherUsersConnectionIsRefused) {
    // The listener serves a user id that is not ours, so to it we are the other user.
    auto listener = listen(::geteuid() + 1);
    ASSERT_TRUE(listener);
    UniqueFd host = connect_tab_report_socket(socket_);
    ASSERT_TRUE(host.ok());
    (void)send_all(host.get(),
                   "{\"url\":\"https://a.example/\",\"title\":\"last\",\"focused\":true}\n");
    EXPECT_TRUE(closed_by_listener(host.get()));
    EXPECT_EQ(front_tab(200ms), std::nullopt);
    EXPECT_FALSE(reports_->heard_recently());
}

TEST_F(ListenerTest, AStaleSocketIsReplacedButNothingElse) {
    {
        auto first = listen();
        ASSERT_TRUE(first);
    }
    // A socket file that nobody listens on any more, as a crash leaves it.
    {
        UniqueFd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket_.c_str());
        ASSERT_EQ(::bind(stale.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    auto second = listen();
    ASSERT_TRUE(second);
    EXPECT_FALSE(TabReportListener::open(socket_, reports_).ok()) << "someone listens there";
    second.reset();
    EXPECT_FALSE(std::filesystem::exists(socket_)) << "removed when the listener goes";

    testing::write_file_text(socket_, "keep me");
    auto refused = TabReportListener::open(socket_, reports_);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(testing::read_file_text(socket_), "keep me");
}

}  // namespace
}  // namespace pondrik
