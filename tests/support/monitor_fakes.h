#pragma once

// Stand-ins for the desktop, the clock, the prompts and the pages, so that sampling passes run
// without a display and without sleeping.

#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "activity/monitor_loop.h"
#include "framework/event_sink.h"

namespace pondrik::testing {

// The application in front, its title, the idle time and the music flag, as the test sets them.
class FakeDesktop : public FrontWindowReader,
                    public WindowTitleReader,
                    public IdleSource,
                    public MusicSource {
public:
    std::optional<std::string> app;
    std::optional<std::string> title;
    bool trusted = true;
    std::uint64_t idle = 0;
    bool music = false;

    std::optional<FrontWindow> front_window() override {
        if (!app) {
            return std::nullopt;
        }
        return FrontWindow{*app, 1, std::nullopt};
    }
    std::optional<std::string> window_title(const FrontWindow&) override { return title; }
    bool titles_trusted() override { return trusted; }
    std::uint64_t idle_seconds() override { return idle; }
    bool is_music_playing() override { return music; }
};

// A browser that answers its front tab's address (and an empty tab title, which matches any
// window).
class FakeBrowser : public BrowserAddressRunner {
public:
    std::optional<std::string> url;
    std::optional<std::string> run_query(const BrowserQuery&) override {
        if (!url) {
            return std::nullopt;
        }
        return *url + "\n";
    }
};

class FakeClock : public MonitorClock {
public:
    Instant wall{1'760'000'000, 0};
    std::chrono::steady_clock::time_point mono{std::chrono::hours(1000)};

    Instant now() override { return wall; }
    std::chrono::steady_clock::time_point monotonic() override { return mono; }
    void advance(std::chrono::seconds by) {
        wall.secs += by.count();
        mono += by;
    }
};

class FakePrompter : public PermissionPrompter {
public:
    // None: the probe never answers.
    std::optional<bool> probe_answer = false;
    int probes = 0;
    int music_prompts = 0;
    int accessibility_prompts = 0;
    int restart_offers = 0;
    int firefox_notices = 0;

    std::future<bool> start_music_probe() override {
        ++probes;
        std::promise<bool> promise;
        std::future<bool> answer = promise.get_future();
        if (probe_answer) {
            promise.set_value(*probe_answer);
        } else {
            unanswered_.push_back(std::move(promise));
        }
        return answer;
    }
    void prompt_music_automation() override { ++music_prompts; }
    void prompt_accessibility() override { ++accessibility_prompts; }
    void prompt_restart_after_accessibility() override { ++restart_offers; }
    void notify_firefox_unsupported() override { ++firefox_notices; }

private:
    std::vector<std::promise<bool>> unanswered_;
};

// Every event emitted, in order, as "name payload".
class RecordingSink : public EventSink {
public:
    void emit(std::string_view event, std::string payload_json) override {
        std::lock_guard lock(mutex_);
        events_.push_back(std::string(event) + " " + payload_json);
    }
    void emit_to(std::string_view, std::string_view event, std::string payload_json) override {
        emit(event, std::move(payload_json));
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> events_;
};

}  // namespace pondrik::testing
