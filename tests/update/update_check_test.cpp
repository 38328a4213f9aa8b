#include "update/update_check.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "../support/monitor_fakes.h"
#include "update_fakes.h"

namespace pondrik {
namespace {

using testing::FakeProcess;
using testing::ScriptedDialogs;

class FakeUpdater : public Updater {
public:
    Result<std::optional<AvailableUpdate>> answer = std::optional<AvailableUpdate>{};
    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> chunks;
    Result<void> install_result;
    Result<std::optional<AvailableUpdate>> check() override { return answer; }
    Result<void> download_and_install(
        const AvailableUpdate&,
        const std::function<void(std::uint64_t, std::optional<std::uint64_t>)>& on_chunk,
        const std::function<void()>& on_finish) override {
        for (auto [n, t] : chunks)
            on_chunk(n, t);
        on_finish();
        return install_result;
    }
};

class UpdateCheckTest : public ::testing::Test {
protected:
    UpdateApp app(std::string website_host = "pondrik.invalid") {
        return UpdateApp{events_,
                         dialogs_,
                         process_,
                         [this]() -> Result<std::shared_ptr<Updater>> {
                             if (!updater_)
                                 return Error{"no key"};
                             return std::shared_ptr<Updater>(updater_);
                         },
                         std::move(website_host),
                         &err_};
    }
    void offer(std::optional<std::string> notes) {
        updater_->answer = std::optional<AvailableUpdate>{AvailableUpdate{"0.2.0", notes}};
    }
    std::shared_ptr<testing::RecordingSink> events_ = std::make_shared<testing::RecordingSink>();
    std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<FakeProcess> process_ = std::make_shared<FakeProcess>();
    std::shared_ptr<FakeUpdater> updater_ = std::make_shared<FakeUpdater>();
    std::ostringstream err_;
};

TEST_F(UpdateCheckTest, NoUpdateShowsADialogOnlyWhenAsked) {
    check_for_updates(app(), false);
    EXPECT_TRUE(dialogs_->shown.empty());
    EXPECT_EQ(err_.str(), "");
    check_for_updates(app(), true);
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->shown[0].title, "No Updates");
    EXPECT_EQ(dialogs_->shown[0].message, "Pondrik is up to date!");
    EXPECT_FALSE(UPDATE_IN_PROGRESS.load());
}

TEST_F(UpdateCheckTest, FailuresPrintTheirLineAndFreeTheFlag) {
    updater_->answer = Error{"offline"};
    check_for_updates(app(), false);
    EXPECT_TRUE(dialogs_->shown.empty());
    check_for_updates(app(), true);
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->shown[0].message, "Could not check for updates. Please try again later.");
    EXPECT_EQ(dialogs_->shown[0].kind, DialogKind::error);
    // Without an updater the start-up check stays silent; a check the user asked for answers.
    updater_.reset();
    check_for_updates(app(), false);
    EXPECT_EQ(dialogs_->shown.size(), 1u);
    check_for_updates(app(), true);
    ASSERT_EQ(dialogs_->shown.size(), 2u);
    EXPECT_EQ(dialogs_->shown[1].title, "Check for Updates");
    EXPECT_EQ(dialogs_->shown[1].message, "This build of Pondrik does not update itself.");
    EXPECT_EQ(dialogs_->shown[1].kind, DialogKind::info);
    EXPECT_EQ(err_.str(),
              "Update check failed: offline\nUpdate check failed: offline\n"
              "Updater not available: no key\nUpdater not available: no key\n");
    EXPECT_FALSE(UPDATE_IN_PROGRESS.load());
}

TEST_F(UpdateCheckTest, OfferTextsAndDecline) {
    struct Case {
        std::optional<std::string> notes;
        std::string text;
    } cases[] = {
        {std::nullopt, "Pondrik 0.2.0 is available. Update now?"},
        {"", "Pondrik 0.2.0 is available. Update now?"},
        {" ", "Pondrik 0.2.0 is available.\n\n \n\nUpdate now?"},
    };
    for (const auto& c : cases) {
        offer(c.notes);
        dialogs_->shown.clear();
        dialogs_->answers = {false};
        check_for_updates(app(), false);
        ASSERT_EQ(dialogs_->shown.size(), 1u);
        EXPECT_EQ(dialogs_->shown[0].title, "Update Available");
        EXPECT_EQ(dialogs_->shown[0].message, c.text);
        EXPECT_EQ(dialogs_->shown[0].ok_text(), "Update");
        EXPECT_EQ(dialogs_->shown[0].cancel_text(), "Not Now");
    }
    EXPECT_TRUE(events_->take().empty());
    EXPECT_EQ(process_->relaunches, 0);
    EXPECT_FALSE(UPDATE_IN_PROGRESS.load());
}

TEST_F(UpdateCheckTest, ProgressThenRestart) {
    offer("notes");
    updater_->chunks = {{400, 1000}, {400, 1000}, {200, 1000}, {5, 0}, {5, std::nullopt}};
    check_for_updates(app(), true);
    EXPECT_EQ(events_->take(),
              (std::vector<std::string>{"update-progress 40", "update-progress 80",
                                        "update-progress 100", "update-progress 100"}));
    EXPECT_EQ(process_->relaunches, 1);
    UPDATE_IN_PROGRESS.store(false);  // a real restart never comes back
}

TEST_F(UpdateCheckTest, InstallFailureReportsAndFreesTheFlag) {
    offer(std::nullopt);
    updater_->install_result = Error{"signature verification failed"};
    check_for_updates(app(), false);
    EXPECT_EQ(events_->take(), std::vector<std::string>{"update-progress-done null"});
    ASSERT_EQ(dialogs_->shown.size(), 2u);
    EXPECT_EQ(dialogs_->shown[1].title, "Update Error");
    EXPECT_EQ(dialogs_->shown[1].message,
              "Failed to install update: signature verification failed\n\nTry downloading from "
              "pondrik.invalid instead.");
    EXPECT_EQ(err_.str(), "Update install failed: signature verification failed\n");
    EXPECT_EQ(process_->relaunches, 0);
    EXPECT_FALSE(UPDATE_IN_PROGRESS.load());

    // A build without a website names no place to download from.
    dialogs_->shown.clear();
    check_for_updates(app(""), false);
    ASSERT_EQ(dialogs_->shown.size(), 2u);
    EXPECT_EQ(dialogs_->shown[1].message,
              "Failed to install update: signature verification failed");
}

TEST_F(UpdateCheckTest, SecondCheckWhileOneRunsDoesNothing) {
    offer(std::nullopt);
    dialogs_->answers = {false};
    dialogs_->while_shown = [this] {
        dialogs_->while_shown = nullptr;
        check_for_updates(app(), true);  // the menu item during the start-up offer
    };
    check_for_updates(app(), false);
    EXPECT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(err_.str(), "");
    EXPECT_FALSE(UPDATE_IN_PROGRESS.load());
}

TEST(UpdatePercentageTest, QuotientBeforeTimesHundredAndCapped) {
    EXPECT_EQ(update_percentage(999, 1000), 99);
    EXPECT_EQ(update_percentage(29, 100), 28);
    EXPECT_EQ(update_percentage(2000, 1000), 100);
}

}  // namespace
}  // namespace pondrik
