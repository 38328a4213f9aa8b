// Runs the built pondrik-llm as the main program does: requests on its standard input, answers read
// back from its standard output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    int exit_status = -1;
    std::string out;
    std::string err;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pondrik-llm-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome run_with_input(const fs::path& input) {
        const fs::path out = dir_ / "out", err = dir_ / "err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        char program[] = PONDRIK_LLM_PROGRAM;
        char* argv[] = {program, nullptr};
        pid_t pid = 0;
        Outcome run;
        int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        if (spawned != 0) {
            return run;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.out = read_file(out);
        run.err = read_file(err);
        return run;
    }

    fs::path write_input(const std::string& text) {
        fs::path path = dir_ / "in";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fs::path dir_;
};

// What the companion says once about the model server, which these runs never reach.
const std::string kNoServer = "[llm] no local model server at http://127.0.0.1:11434/v1\n";

TEST_F(ProgramTest, AnswersTheFixedConversation) {
    const fs::path fixtures = fs::path(PONDRIK_FIXTURES_DIR) / "llm-helper";
    Outcome run = run_with_input(fixtures / "requests.jsonl");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, read_file(fixtures / "answers.jsonl"));
    EXPECT_EQ(run.err, kNoServer);
}

TEST_F(ProgramTest, QuietExitOnEmptyInput) {
    Outcome run = run_with_input("/dev/null");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST_F(ProgramTest, SurvivesTenMegabyteLines) {
    const std::size_t ten_mb = 10 * 1024 * 1024;
    std::string input = std::string(ten_mb, '{') + "\n" +
                        "{\"id\":2,\"op\":\"suggest_intent\",\"activitySummary\":\"" +
                        std::string(ten_mb, 'x') + "\"}\n" + std::string(ten_mb, '\xFE') + "\n" +
                        "{\"id\":3,\"op\":\"availability\"}";
    Outcome run = run_with_input(write_input(input));
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out,
              "{\"id\":-1,\"error\":\"invalid-request\"}\n{\"id\":2}\n"
              "{\"id\":-1,\"error\":\"invalid-request\"}\n"
              "{\"id\":3,\"result\":\"device-not-eligible\"}\n");
    EXPECT_EQ(run.err, kNoServer);
}

}  // namespace
