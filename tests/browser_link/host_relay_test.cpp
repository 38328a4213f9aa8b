// The native-messaging host's side: the browser's framing and the checks before anything reaches
// the program's socket.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "browser_link/host_relay.h"
#include "browser_link/native_frames.h"
#include "browser_link/tab_report.h"
#include "json/escapes.h"

namespace pondrik {
namespace {

std::string frame(std::string_view body) {
    const auto length = static_cast<std::uint32_t>(body.size());
    std::string out(sizeof length, '\0');
    std::memcpy(out.data(), &length, sizeof length);
    return out + std::string(body);
}

std::string length_only(std::uint32_t length) {
    std::string out(sizeof length, '\0');
    std::memcpy(out.data(), &length, sizeof length);
    return out;
}

struct Collected {
    std::vector<std::string> messages;
    std::vector<std::string> refused;
};

NativeFrameReader reader_into(Collected& c, std::size_t limit = 64) {
    return NativeFrameReader(
        limit, [&c](std::string_view m) { c.messages.emplace_back(m); },
        [&c](std::string_view why) { c.refused.emplace_back(why); });
}

TEST(NativeFrames, MessagesSurviveAnySplitOfTheStream) {
    const std::string stream = frame("{\"a\":1}") + frame("second");
    for (std::size_t piece : {1u, 2u, 3u, 5u, 7u, 100u}) {
        SCOPED_TRACE(piece);
        Collected got;
        NativeFrameReader reader = reader_into(got);
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.feed(std::string_view(stream).substr(at, piece));
        }
        EXPECT_EQ(got.messages, (std::vector<std::string>{"{\"a\":1}", "second"}));
        EXPECT_TRUE(got.refused.empty());
        EXPECT_TRUE(reader.at_boundary());
    }
}

TEST(NativeFrames, OversizedAndEmptyMessagesAreSkippedWithoutLosingTheNext) {
    Collected got;
    NativeFrameReader reader = reader_into(got, 8);
    reader.feed(frame(std::string(9, 'x')) + frame("") + frame("12345678"));
    EXPECT_EQ(got.messages, std::vector<std::string>{"12345678"});
    ASSERT_EQ(got.refused.size(), 2u);
    EXPECT_EQ(got.refused[0], "message larger than 8 bytes");
    EXPECT_EQ(got.refused[1], "empty message");
}

TEST(NativeFrames, AHugeLengthSwallowsWhatFollowsWithoutKeepingIt) {
    Collected got;
    NativeFrameReader reader = reader_into(got);
    reader.feed(length_only(0xFFFFFFFFu));
    const std::string chunk(1 << 20, 'y');
    for (int i = 0; i < 8; ++i) {
        reader.feed(chunk);
    }
    reader.feed(frame("{}"));
    EXPECT_TRUE(got.messages.empty());
    EXPECT_EQ(got.refused.size(), 1u);
    EXPECT_FALSE(reader.at_boundary());
}

// A relay whose program end is one side of a socket pair; the test reads the other side.
class RelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        relay_end_ = UniqueFd(pair[0]);
        program_end_ = UniqueFd(pair[1]);
    }

    HostRelay& relay(std::chrono::milliseconds send_limit = kReportSendLimit) {
        return relay_.emplace(
            [this] {
                ++connects_;
                return std::move(relay_end_);
            },
            [this](std::string_view line) { log_.emplace_back(line); }, send_limit);
    }

    // Everything the program end received, once the relay's end is closed.
    std::string received() {
        std::string all;
        char buffer[4096];
        ssize_t got;
        while ((got = ::recv(program_end_.get(), buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
            all.append(buffer, static_cast<std::size_t>(got));
        }
        return all;
    }

    std::optional<HostRelay> relay_;
    UniqueFd relay_end_;
    UniqueFd program_end_;
    int connects_ = 0;
    std::vector<std::string> log_;
};

TEST_F(RelayTest, OnlyWellFormedReportsReachTheProgram) {
    struct Case {
        const char* what;
        std::string message;
    };
    const std::vector<Case> refused = {
        {"not JSON", "{\"url\": \"https://a.example/\", "},
        {"an array", R"(["https://a.example/", "A", true])"},
        {"a string", R"("https://a.example/")"},
        {"a number for the address", R"({"url": 5, "title": "A", "focused": true})"},
        {"a text for the focus",
         R"({"url": "https://a.example/", "title": "A", "focused": "yes"})"},
        {"null for the title", R"({"url": "https://a.example/", "title": null, "focused": true})"},
        {"no title", R"({"url": "https://a.example/", "focused": true})"},
        {"a key twice",
         R"({"url": "https://a.example/", "url": "https://b.example/", "title": "A", "focused": true})"},
        {"invalid UTF-8",
         "{\"url\": \"https://a.example/\", \"title\": \"\xC3\x28\", \"focused\": true}"},
        {"too long", "{\"url\": \"https://a.example/" + std::string(kMaxTabReportBytes, 'a') +
                         "\", \"title\": \"A\", \"focused\": true}"},
    };
    HostRelay& host = relay();
    for (const Case& c : refused) {
        host.feed(frame(c.message));
    }
    EXPECT_EQ(log_.size(), refused.size());
    EXPECT_EQ(connects_, 0) << "nothing to forward, so no connection";

    // A good report, delivered a byte at a time, with a key the relay does not know.
    const std::string good = frame(
        R"({"url": "https://github.com/x", "title": "x – repo ✓", "focused": true, "extra": [1]})");
    for (char byte : good) {
        host.feed(std::string_view(&byte, 1));
    }
    relay_.reset();  // closes the relay's end, so that reading stops
    EXPECT_EQ(received(),
              "{\"url\":\"https://github.com/x\",\"title\":\"x – repo ✓\",\"focused\":true}\n");
    EXPECT_EQ(connects_, 1);
}

TEST_F(RelayTest, ReportsWithNobodyListeningAreDroppedAndTheRelayGoesOn) {
    int attempts = 0;
    HostRelay host(
        [&attempts] {
            ++attempts;
            return UniqueFd();
        },
        [](std::string_view) {});
    const std::string report = frame(R"({"url": "", "title": "", "focused": false})");
    host.feed(report + report);
    EXPECT_EQ(attempts, 2) << "each report tries again";
}

TEST_F(RelayTest, TheRelayEndsWhenTheBrowserClosesItsInput) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    UniqueFd read_end(pipe_fds[0]);
    {
        UniqueFd write_end(pipe_fds[1]);
        const std::string bytes =
            frame(R"({"url": "https://a.example/", "title": "A", "focused": false})") +
            length_only(40) + "cut short";
        ASSERT_EQ(::write(write_end.get(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    EXPECT_EQ(relay_until_closed(read_end.get(), relay()), 0);
    relay_.reset();
    EXPECT_EQ(received(), "{\"url\":\"https://a.example/\",\"title\":\"A\",\"focused\":false}\n");
}

TEST(LoneSurrogates, RepairedInsideStringsOnly) {
    struct Case {
        std::string text;
        std::string repaired;
    };
    const Case cases[] = {
        // Half an emoji at the end of a cut title, and alone in the middle.
        {R"({"title": "aa\ud83d"})", R"({"title": "aa\ufffd"})"},
        {R"({"title": "\ud83dx\ude00"})", R"({"title": "\ufffdx\ufffd"})"},
        // Two high halves: the first has no partner; a whole pair stays, in either letter case.
        {R"({"t": "\ud83d\ud83d\ude00"})", R"({"t": "\ufffd\ud83d\ude00"})"},
        {R"({"t": "\uD83D\uDE00 ok"})", R"({"t": "\uD83D\uDE00 ok"})"},
        // An escaped backslash before "ud83d" is no escape of a unit.
        {R"({"t": "\\ud83d"})", R"({"t": "\\ud83d"})"},
        {R"({"t": "\"\ud800\""})", R"({"t": "\"\ufffd\""})"},
        // A half escape at the very end stays for the parser to refuse.
        {R"({"t": "\ud8)", R"({"t": "\ud8)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json::repair_lone_surrogates(c.text), c.repaired) << c.text;
    }
}

TEST_F(RelayTest, ATitleCutInsideAnEmojiStillReportsItsAddress) {
    HostRelay& host = relay();
    host.feed(frame(R"({"url": "https://github.com/x", "title": "aa\ud83d", "focused": true})"));
    relay_.reset();
    EXPECT_EQ(received(),
              "{\"url\":\"https://github.com/x\",\"title\":\"aa\uFFFD\",\"focused\":true}\n");
    EXPECT_TRUE(log_.empty());
}

TEST_F(RelayTest, AProgramThatStopsReadingDoesNotStopTheHost) {
    // Far more than the socket's buffer holds, and the program end never reads.
    HostRelay& host = relay(std::chrono::milliseconds(50));
    const std::string report = frame(R"({"url": "https://a.example/)" + std::string(60000, 'a') +
                                     R"(", "title": "A", "focused": true})");
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    UniqueFd read_end(pipe_fds[0]);
    std::thread browser([&, write_end = UniqueFd(pipe_fds[1])] {
        for (int i = 0; i < 100; ++i) {
            if (::write(write_end.get(), report.data(), report.size()) !=
                static_cast<ssize_t>(report.size())) {
                break;
            }
        }
        // Closing the input ends the host, which kept reading all along.
    });
    EXPECT_EQ(relay_until_closed(read_end.get(), host), 0);
    browser.join();
    EXPECT_GT(connects_, 1) << "the stalled connection was given up";
}

}  // namespace
}  // namespace pondrik
