#include "share/share_sheet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../support/fake_windows.h"
#include "../support/monitor_fakes.h"
#include "../support/temp_dir.h"
#include "commands/dispatcher.h"
#include "framework/main_thread.h"

namespace pondrik {
namespace {

namespace fs = std::filesystem;

class RecordingShare : public ShareAction {
public:
    std::vector<fs::path> shared;
    void share(const fs::path& file) override { shared.push_back(file); }
};

struct Answer {
    bool ok;
    std::string text;
};

class ShareChartImageTest : public ::testing::Test {
protected:
    ShareChartImageTest() {
        MainThread::set_current();
        state_.manage(std::make_shared<ShareSheet>(ShareSheet{action_, folder_}));
        windows_.open = {"main", "ui-preferences"};
    }

    Answer call(const std::string& png_b64, const std::string& file_name) {
        std::optional<Answer> answer;
        Invocation invocation{
            "ui-preferences", "share_chart_image",
            R"({"pngB64": ")" + png_b64 + R"(", "fileName": ")" + file_name + R"("})",
            std::make_shared<CommandResponder>("share_chart_image",
                                               [&answer](bool ok, std::string text) {
                                                   answer = Answer{ok, std::move(text)};
                                               })};
        EXPECT_TRUE(dispatch_command(app_, invocation));
        return answer.value_or(Answer{false, "unanswered"});
    }

    testing::TempDir dir_{"share-sheet"};
    fs::path folder_ = dir_.path() / "private" / "share";
    ManagedState state_;
    testing::RecordingSink events_;
    testing::FakeWindows windows_;
    AppHandle app_{state_, events_, &windows_};
    std::shared_ptr<RecordingShare> action_ = std::make_shared<RecordingShare>();
};

TEST_F(ShareChartImageTest, WritesThePictureIntoThePrivateFolderAndShares) {
    fs::create_directories(folder_.parent_path());
    Answer answer = call("iVBORw0K", "Stats a\\\\b\\tc.png");  // "\x89PNG\r\n" in Base64
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(answer.text, "null");
    const fs::path file = folder_ / "Stats a_b_c.png";
    EXPECT_EQ(testing::read_file_text(file), "\x89PNG\r\n");
    EXPECT_EQ(action_->shared, std::vector<fs::path>{file});
    struct stat st {};
    ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The same name again replaces the picture; an empty name takes the default one.
    ASSERT_TRUE(call("QUJD", "Stats a\\\\b\\tc.png").ok);
    EXPECT_EQ(testing::read_file_text(file), "ABC");
    ASSERT_TRUE(call("QUJD", "").ok);
    EXPECT_EQ(action_->shared.back(), folder_ / "pondrik-chart.png");
}

TEST_F(ShareChartImageTest, AnswersWhatStoppedTheShare) {
    fs::create_directories(folder_.parent_path());
    for (const char* bad : {"QUI", "QU\\nJD", "data:image/png;base64,QUJD"}) {
        SCOPED_TRACE(bad);
        Answer answer = call(bad, "x.png");
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.text, "invalid base64: the text is not canonical standard Base64");
    }
    EXPECT_FALSE(fs::exists(folder_ / "x.png"));

    windows_.open = {"main"};
    Answer answer = call("QUJD", "x.png");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, "preferences window not open");
    EXPECT_EQ(testing::read_file_text(folder_ / "x.png"), "ABC");  // written all the same
    EXPECT_TRUE(action_->shared.empty());

    fs::remove_all(folder_.parent_path());  // nowhere to write
    answer = call("QUJD", "x.png");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, "write temp png: No such file or directory (os error 2)");
}

TEST_F(ShareChartImageTest, DoesNotFollowALinkPlantedAtTheName) {
    fs::create_directories(folder_);
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path target = dir_.path() / "victim.txt";
    testing::write_file_text(target, "precious");
    fs::create_symlink(target, folder_ / "chart.png");

    ASSERT_TRUE(call("QUJD", "chart.png").ok);
    EXPECT_EQ(testing::read_file_text(target), "precious");
    EXPECT_FALSE(fs::is_symlink(folder_ / "chart.png"));
    EXPECT_EQ(testing::read_file_text(folder_ / "chart.png"), "ABC");
    EXPECT_EQ(action_->shared.size(), 1u);
}

TEST(ShareFolderTest, PrivateRuntimeFolderElseTheDataFolder) {
    testing::TempDir dir("share-folder");
    const char* old_runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* old_data = std::getenv("XDG_DATA_HOME");
    ::setenv("XDG_RUNTIME_DIR", (dir.path() / "run").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    fs::create_directories(dir.path() / "run");
    fs::permissions(dir.path() / "run", fs::perms::owner_all);  // as the session makes it
    EXPECT_EQ(default_share_folder(), dir.path() / "run/com.brightfen.pondrik/share");
    EXPECT_EQ(fs::status(dir.path() / "run/com.brightfen.pondrik").permissions(),
              fs::perms::owner_all);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(default_share_folder(), dir.path() / "data/com.brightfen.pondrik/share");
    old_runtime ? ::setenv("XDG_RUNTIME_DIR", old_runtime, 1) : ::unsetenv("XDG_RUNTIME_DIR");
    old_data ? ::setenv("XDG_DATA_HOME", old_data, 1) : ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace pondrik
