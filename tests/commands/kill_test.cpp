// A dispatcher process killed with SIGKILL at random moments while it records and saves: every
// record it acknowledged is in the day file, every day-file line reads, and every state file holds
// either the last value acknowledged or the one in flight when the process died.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "../support/temp_dir.h"
#include "config/config_manager.h"
#include "goals/goal_state.h"
#include "json/parse.h"
#include "json/record.h"
#include "pause_state/pause_state.h"
#include "session_logger/session_record.h"

namespace pondrik {
namespace {

// One pondrik-dispatch process on pipes, working on `home`'s data folder.
class DriverProcess {
public:
    explicit DriverProcess(const std::filesystem::path& home) {
        int to_child[2];
        int from_child[2];
        EXPECT_EQ(::pipe2(to_child, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(from_child, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(to_child[0], STDIN_FILENO);
            ::dup2(from_child[1], STDOUT_FILENO);
            ::setenv("XDG_DATA_HOME", home.c_str(), 1);
            ::setenv("TZ", "UTC", 1);
            ::unsetenv("DISPLAY");
            ::unsetenv("PONDRIK_LLM");
            ::execl(PONDRIK_DISPATCH_PATH, PONDRIK_DISPATCH_PATH, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        in_ = ::fdopen(to_child[1], "w");
        out_ = ::fdopen(from_child[0], "r");
    }
    ~DriverProcess() {
        std::fclose(in_);
        std::fclose(out_);
        kill();
    }

    // Sends one request; its answer line (events skipped), or none once the process is gone.
    std::optional<std::string> call(const std::string& request) {
        if (std::fprintf(in_, "%s\n", request.c_str()) < 0 || std::fflush(in_) != 0) {
            return std::nullopt;
        }
        char* line = nullptr;
        std::size_t capacity = 0;
        std::optional<std::string> answer;
        while (::getline(&line, &capacity, out_) > 0) {
            std::string text(line);
            if (text.rfind("{\"event\":", 0) != 0) {
                answer = text;
                break;
            }
        }
        std::free(line);
        return answer;
    }

    pid_t pid() const { return pid_; }

    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
};

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the state files may hold: the last value acknowledged and the one in flight.
struct Expected {
    std::optional<int> acknowledged;
    std::optional<int> in_flight;

    bool allows(std::optional<int> found) const {
        return found == acknowledged || (in_flight && found == in_flight);
    }
    // The next process starts from what this one left.
    void settle(std::optional<int> found) {
        acknowledged = found;
        in_flight.reset();
    }
    void sent(int value) { in_flight = value; }
    void answered() { acknowledged = std::exchange(in_flight, std::nullopt); }
};

constexpr std::int64_t kPauseBase = 4'000'000'000;  // a deadline in 2096

TEST(KilledDispatcher, LosesNoAcknowledgedRecordAndLeavesNoStateFileTorn) {
    signal(SIGPIPE, SIG_IGN);
    testing::TempDir home("killed");
    const auto data = home.path() / "com.brightfen.pondrik";
    std::mt19937 random(20261217);
    std::set<std::string> acknowledged_records;
    Expected config, goal, pause;
    int sent = 0;

    for (int round = 0; round < 30; ++round) {
        DriverProcess driver(home.path());
        const auto delay =
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60'000)(random));
        // Killed once it is up, at a random moment of its recording and saving.
        ASSERT_TRUE(driver.call(R"({"cmd":"get_pause_state"})"));
        std::thread killer([delay, pid = driver.pid()] {
            std::this_thread::sleep_for(delay);
            ::kill(pid, SIGKILL);
        });
        for (;;) {
            const int n = ++sent;
            std::string request;
            Expected* state = nullptr;
            const std::string text = "intent " + std::to_string(n);
            switch (n % 4) {
                case 0:
                    request = R"({"cmd":"record_intent","args":{"pomodoroNumber":1,)"
                              R"("elapsedSecs":5,"primaryState":"coding","text":")" +
                              text + "\"}}";
                    break;
                case 1:
                    state = &config;
                    request = R"({"cmd":"set_config","args":{"newConfig":{"work_profile":"p)" +
                              std::to_string(n) + "\"}}}";
                    break;
                case 2:
                    state = &goal;
                    request = R"({"cmd":"set_goal_nudge_state","args":{"args":{"day":"d",)"
                              R"("lastNudgeAt":)" +
                              std::to_string(n) + R"(,"firedKinds":[]}}})";
                    break;
                case 3:
                    state = &pause;
                    request = R"({"cmd":"pause_tracking","args":{"untilSecs":)" +
                              std::to_string(kPauseBase + n) + "}}";
                    break;
            }
            if (state) {
                state->sent(n);
            }
            const std::optional<std::string> answer = driver.call(request);
            if (!answer) {
                break;
            }
            ASSERT_EQ(answer->rfind("{\"ok\":", 0), 0u) << request << " -> " << *answer;
            if (state) {
                state->answered();
            } else {
                acknowledged_records.insert(text);
            }
        }
        killer.join();
        driver.kill();

        std::set<std::string> recorded;
        if (std::filesystem::exists(data / "sessions")) {
            for (const auto& file : std::filesystem::directory_iterator(data / "sessions")) {
                std::istringstream lines(read_text(file.path()));
                for (std::string line; std::getline(lines, line);) {
                    Result<SessionRecord> record = SessionRecord::deserialize(line);
                    ASSERT_TRUE(record) << "round " << round << ": unreadable line " << line;
                    if (const auto* intent = record->get_if<SessionRecord::Intent>()) {
                        recorded.insert(intent->text);
                    }
                }
            }
        }
        for (const auto& text : acknowledged_records) {
            ASSERT_TRUE(recorded.contains(text)) << "round " << round << ": lost " << text;
        }

        std::optional<int> found;
        if (std::filesystem::exists(data / "config.json")) {
            Result<UserConfig> read = read_user_config_text(read_text(data / "config.json"));
            ASSERT_TRUE(read) << "round " << round << ": " << read.error();
            found = std::stoi(read->work_profile.substr(1));
        }
        ASSERT_TRUE(config.allows(found)) << "round " << round << ": config.json is torn";
        config.settle(found);

        found.reset();
        if (std::filesystem::exists(data / "goal_state.json")) {
            Result<GoalMomentState> read =
                json::read_text<GoalMomentState>(read_text(data / "goal_state.json"));
            ASSERT_TRUE(read && read->last_nudge_at) << "round " << round;
            found = static_cast<int>(*read->last_nudge_at);
        }
        ASSERT_TRUE(goal.allows(found)) << "round " << round << ": goal_state.json is torn";
        goal.settle(found);

        found.reset();
        if (std::filesystem::exists(data / "pause_state.json")) {
            Result<PersistedPause> read =
                json::read_text<PersistedPause>(read_text(data / "pause_state.json"));
            ASSERT_TRUE(read && read->until_secs) << "round " << round;
            found = static_cast<int>(*read->until_secs - kPauseBase);
        }
        ASSERT_TRUE(pause.allows(found)) << "round " << round << ": pause_state.json is torn";
        pause.settle(found);
    }
    EXPECT_GT(acknowledged_records.size(), 10u) << "the process was killed too early to test";
}

}  // namespace
}  // namespace pondrik
