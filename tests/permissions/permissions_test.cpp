#include "permissions/permissions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace pondrik;

struct FakeDialogs : DialogService {
    bool answer = true;
    std::vector<MessageDialog> shown;
    bool show_blocking(const MessageDialog& dialog) override {
        shown.push_back(dialog);
        return answer;
    }
    void show_async(const MessageDialog& dialog, std::function<void(bool)> done) override {
        done(show_blocking(dialog));
    }
};

struct FakeOpener : Opener {
    std::vector<std::string> opened;
    ErrorText open_url(const std::string& url) override {
        opened.push_back(url);
        return "no handler";  // as xdg-open answers for a pane it does not know
    }
};

struct Exited {
    int code;
};

struct FakeProcess : ProcessControl {
    ErrorText relaunch_result = "cannot start";
    int relaunches = 0;
    [[noreturn]] void exit(int code) override { throw Exited{code}; }
    ErrorText relaunch() override {
        ++relaunches;
        return relaunch_result;
    }
};

class PromptTest : public ::testing::Test {
protected:
    PromptHost host(bool addresses = false) {
        return PromptHost{dialogs_, opener_, process_, addresses};
    }
    FakeDialogs dialogs_;
    FakeOpener opener_;
    FakeProcess process_;
};

// Nothing on the X desktop grants titles or music, so these dialogs only tell, and never hand a
// settings address to the opener.
TEST_F(PromptTest, TitleAndMusicDialogsTellAndOpenNothing) {
    struct Case {
        void (*prompt)(PromptHost);
        const char* title;
    };
    const Case cases[] = {
        {prompt_music_automation, "Music Detection"},
        {prompt_accessibility_permission, "Accessibility Permission"},
    };
    for (const auto& c : cases) {
        FakeDialogs dialogs;
        FakeOpener opener;
        c.prompt(PromptHost{dialogs, opener, process_});
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].title, c.title);
        EXPECT_EQ(dialogs.shown[0].kind, DialogKind::warning);
        EXPECT_EQ(dialogs.shown[0].cancel_text(), "") << c.title;
        EXPECT_EQ(dialogs.shown[0].message.find("System Settings"), std::string::npos);
        EXPECT_TRUE(opener.opened.empty()) << c.title;
    }
}

TEST_F(PromptTest, RestartOkRelaunchesAndExitsEvenWhenRelaunchFails) {
    try {
        prompt_restart_after_accessibility(host());
        FAIL() << "OK must end the process";
    } catch (const Exited& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(process_.relaunches, 1);
    EXPECT_EQ(dialogs_.shown.at(0).message,
              "Accessibility granted \u2014 restart Pondrik now to apply it?");
    EXPECT_EQ(dialogs_.shown.at(0).kind, DialogKind::info);
}

TEST_F(PromptTest, RestartCancelKeepsRunning) {
    dialogs_.answer = false;
    prompt_restart_after_accessibility(host());
    EXPECT_EQ(process_.relaunches, 0);
}

TEST_F(PromptTest, FirefoxNoticeOnlyWhereOtherBrowsersGiveAddresses) {
    notify_firefox_unsupported(host(false));
    EXPECT_TRUE(dialogs_.shown.empty());
    notify_firefox_unsupported(host(true));
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].title, "Firefox Not Supported");
    EXPECT_EQ(dialogs_.shown[0].cancel_text(), "");
    EXPECT_TRUE(opener_.opened.empty());
}

TEST(PermissionChecks, BrowserAccessIsGrantedWhileAnExtensionHasReportedLately) {
    auto now = std::chrono::steady_clock::time_point(std::chrono::hours(10));
    BrowserLink link{std::make_shared<TabReports>([&now] { return now; }), {}, {}};
    EXPECT_FALSE(is_automation_granted(*link.reports));
    EXPECT_FALSE(prompt_for_browser_automation(link));

    const auto source = link.reports->open_source(100);
    EXPECT_FALSE(is_automation_granted(*link.reports)) << "connected, but no report yet";
    link.reports->report(source, TabReport{"https://github.com/", "GitHub", true});
    EXPECT_TRUE(is_automation_granted(*link.reports));
    EXPECT_TRUE(prompt_for_browser_automation(link));

    // The browser went away: access stays granted for some minutes, then lapses.
    link.reports->close_source(source);
    now += kBrowserAccessWindow;
    EXPECT_TRUE(is_automation_granted(*link.reports));
    now += std::chrono::seconds(1);
    EXPECT_FALSE(is_automation_granted(*link.reports));
}

TEST(PermissionChecks, LinuxHasNoMusicScriptingPermissionToRefuse) {
    std::promise<bool> promise;
    auto refused = promise.get_future();
    probe_automation_permission(std::move(promise));
    EXPECT_FALSE(refused.get());
}

}  // namespace
