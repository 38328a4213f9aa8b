#include "activity/permissions.h"

#include <gtest/gtest.h>

#include <future>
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

TEST_F(PromptTest, PaneDialogsOpenTheirPaneOnOkOnly) {
    struct Case {
        void (*prompt)(PromptHost);
        const char* title;
        std::string_view pane;
    };
    const Case cases[] = {
        {prompt_music_automation, "Music Detection", kAutomationPaneUrl},
        {prompt_accessibility_permission, "Accessibility Permission", kAccessibilityPaneUrl},
    };
    for (const auto& c : cases) {
        for (bool ok : {true, false}) {
            FakeDialogs dialogs;
            FakeOpener opener;
            dialogs.answer = ok;
            c.prompt(PromptHost{dialogs, opener, process_});
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].title, c.title);
            EXPECT_EQ(dialogs.shown[0].kind, DialogKind::warning);
            EXPECT_EQ(dialogs.shown[0].cancel_text(), "Cancel");
            EXPECT_EQ(opener.opened, ok ? std::vector<std::string>{std::string(c.pane)}
                                        : std::vector<std::string>{})
                << c.title << " ok=" << ok;
        }
    }
    EXPECT_EQ(music_automation_dialog().message,
              "Pondrik needs Automation permission to detect music playback from Spotify and "
              "Apple Music. Would you like to open System Settings to grant access?");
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

TEST(PermissionChecks, LinuxHasNoScriptingPermissionToRefuse) {
    EXPECT_TRUE(is_automation_granted());
    EXPECT_TRUE(prompt_for_browser_automation());
    std::promise<bool> promise;
    auto refused = promise.get_future();
    probe_automation_permission(std::move(promise));
    EXPECT_FALSE(refused.get());
}

}  // namespace
