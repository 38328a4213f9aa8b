#include "activity/now_playing.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using pondrik::MprisMusicSource;

// A fake player for the length of a test; construction returns once it owns its name.
class FakePlayer {
public:
    FakePlayer(const std::string& name, const std::string& status) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> args = {FAKE_MPRIS_PLAYER, name, status};
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        char line[16] = {};
        ready_ = ::read(fds[0], line, sizeof line - 1) > 0 && std::string(line) == "ready\n";
        ::close(fds[0]);
    }
    ~FakePlayer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

struct Timed {
    bool playing;
    std::chrono::steady_clock::duration took;
};

Timed ask(MprisMusicSource& source) {
    const auto start = std::chrono::steady_clock::now();
    const bool playing = source.is_music_playing();
    return {playing, std::chrono::steady_clock::now() - start};
}

TEST(MprisMusicSource, NoPlayerIsNotPlaying) {
    MprisMusicSource source;
    EXPECT_FALSE(source.is_music_playing());
}

TEST(MprisMusicSource, PlaybackStatusDecides) {
    struct Case {
        const char* status;
        bool playing;
    };
    const Case cases[] = {{"Playing", true}, {"Paused", false}, {"Stopped", false}};
    for (const auto& c : cases) {
        FakePlayer player("fake", c.status);
        ASSERT_TRUE(player.ready());
        MprisMusicSource source;
        EXPECT_EQ(source.is_music_playing(), c.playing) << c.status;
    }
}

TEST(MprisMusicSource, AnyPlayingPlayerAmongSeveral) {
    FakePlayer paused("paused", "Paused");
    FakePlayer playing("browser", "Playing");
    ASSERT_TRUE(paused.ready() && playing.ready());
    MprisMusicSource source;
    EXPECT_TRUE(source.is_music_playing());
}

TEST(MprisMusicSource, SilentPlayerCountsAsNotPlayingWithinTheWait) {
    FakePlayer silent("silent", "hang");
    ASSERT_TRUE(silent.ready());
    MprisMusicSource source;
    const Timed first = ask(source);
    EXPECT_FALSE(first.playing);
    EXPECT_LT(first.took, 600ms);
    // A silent player does not hide one that answers, and a late answer does not leak into the
    // next call. The new player's arrival reaches the source as a bus signal, which may take a
    // call or two.
    FakePlayer playing("playing", "Playing");
    ASSERT_TRUE(playing.ready());
    Timed later{false, {}};
    for (int attempt = 0; attempt < 5 && !later.playing; ++attempt) {
        later = ask(source);
        EXPECT_LT(later.took, 600ms);
    }
    EXPECT_TRUE(later.playing);
}

TEST(MprisMusicSource, FollowsPlayersThatComeAndGo) {
    MprisMusicSource source;
    EXPECT_FALSE(source.is_music_playing());
    {
        FakePlayer player("comes", "Playing");
        ASSERT_TRUE(player.ready());
        bool seen = false;
        for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
            seen = source.is_music_playing();
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(seen);
    }
    // Gone: its name is dropped rather than asked until the wait runs out.
    bool still = true;
    for (int attempt = 0; attempt < 50 && still; ++attempt) {
        still = source.is_music_playing();
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(still);
}

}  // namespace
