#include "permissions/permission_prompter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pondrik {
namespace {

using namespace std::chrono_literals;

// Declines every dialog and lets the test wait for the titles shown on the dialog threads.
class DecliningDialogs : public DialogService {
public:
    bool show_blocking(const MessageDialog& dialog) override {
        std::lock_guard lock(mutex_);
        titles_.push_back(dialog.title);
        shown_.notify_all();
        return false;
    }
    void show_async(const MessageDialog& dialog, std::function<void(bool)> done) override {
        done(show_blocking(dialog));
    }
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        shown_.wait_for(lock, 10s, [&] { return titles_.size() >= count; });
        return titles_;
    }

private:
    std::mutex mutex_;
    std::condition_variable shown_;
    std::vector<std::string> titles_;
};

class NoOpener : public Opener {
public:
    ErrorText open_url(const std::string&) override { return "unexpected"; }
};

class NoProcess : public ProcessControl {
public:
    [[noreturn]] void exit(int) override { std::abort(); }
    ErrorText relaunch() override { return "unexpected"; }
};

TEST(DialogPermissionPrompter, EachPromptShowsItsOwnDialogOnAThreadOfItsOwn) {
    auto dialogs = std::make_shared<DecliningDialogs>();
    DialogPermissionPrompter prompter(dialogs, std::make_shared<NoOpener>(),
                                      std::make_shared<NoProcess>(), true);
    struct Case {
        std::function<void(DialogPermissionPrompter&)> prompt;
        MessageDialog dialog;
    };
    const Case cases[] = {
        {[](auto& p) { p.prompt_music_automation(); }, music_automation_dialog()},
        {[](auto& p) { p.prompt_accessibility(); }, accessibility_dialog()},
        {[](auto& p) { p.prompt_restart_after_accessibility(); }, restart_dialog()},
        {[](auto& p) { p.notify_firefox_unsupported(); }, firefox_unsupported_dialog()},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        cases[i].prompt(prompter);
        const auto titles = dialogs->wait_for(i + 1);
        ASSERT_EQ(titles.size(), i + 1);
        EXPECT_EQ(titles[i], cases[i].dialog.title);
    }
}

TEST(DialogPermissionPrompter, MusicProbeAnswersThroughTheFuture) {
    DialogPermissionPrompter prompter(std::make_shared<DecliningDialogs>(),
                                      std::make_shared<NoOpener>(), std::make_shared<NoProcess>(),
                                      false);
    std::future<bool> answer = prompter.start_music_probe();
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(answer.get());  // no application refuses scripting here
}

}  // namespace
}  // namespace pondrik
