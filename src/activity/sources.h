#pragma once

// The narrow seams between the activity monitor and the desktop it observes. The Linux
// implementations live beside this file (X11, MPRIS, child processes); tests use fakes.

#include <cstdint>
#include <optional>
#include <string>

namespace pondrik {

// The window in front and the application that owns it.
struct FrontWindow {
    std::string app_id;               // application identifier, letter case as reported
    std::uint64_t handle = 0;         // platform window handle, for the title reader
    std::optional<std::int64_t> pid;  // the process that owns the window, when it says
};

// Finds the front window. Called from one thread at a time.
class FrontWindowReader {
public:
    virtual ~FrontWindowReader() = default;
    // None when no application window is in front.
    virtual std::optional<FrontWindow> front_window() = 0;
};

// Reads a window's title. Called from one thread at a time.
class WindowTitleReader {
public:
    virtual ~WindowTitleReader() = default;
    // None when the title cannot be read; an empty title is a present, empty title.
    virtual std::optional<std::string> window_title(const FrontWindow& window) = 0;
    // Whether titles can be read at all (the platform's trust in this program).
    virtual bool titles_trusted() = 0;
};

// What the front-application reader asks the browser in front about its front tab.
struct BrowserQuery {
    std::string script;                       // for runners that script the browser
    std::optional<std::int64_t> pid;          // the browser's process (the front window's)
    std::optional<std::string> window_title;  // the front window's title
};

// Asks the front browser for its front tab: the address, then the tab title, on two lines; none
// on any failure, including the time limit.
class BrowserAddressRunner {
public:
    virtual ~BrowserAddressRunner() = default;
    virtual std::optional<std::string> run_query(const BrowserQuery& query) = 0;
};

// Seconds since the user's last input.
class IdleSource {
public:
    virtual ~IdleSource() = default;
    virtual std::uint64_t idle_seconds() = 0;
};

// Whether any media player is playing. Bounded in time by the implementation.
class MusicSource {
public:
    virtual ~MusicSource() = default;
    virtual bool is_music_playing() = 0;
};

}  // namespace pondrik
