#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

#include "json/record.h"
#include "time/clock.h"  // now_secs(), the base of the pause presets

namespace pondrik {

// The deadline of a pause until the user resumes.
inline constexpr std::int64_t kPausedUntilResumed = std::numeric_limits<std::int64_t>::max();

// The content of pause_state.json.
struct PersistedPause {
    std::optional<std::int64_t> until_secs;  // a timed deadline; null reads as absent
    bool indefinite = false;

    // The record that stands for a deadline: none for 0, `indefinite` for kPausedUntilResumed,
    // else `until_secs`.
    static PersistedPause for_deadline(std::int64_t deadline);

    // Indented by two blanks, no line feed at the end; a key is written only when set ("{}" when
    // neither is).
    std::string to_text() const;

    friend bool operator==(const PersistedPause&, const PersistedPause&) = default;
};

template <>
struct json::Record<PersistedPause> {
    static constexpr std::string_view name = "PersistedPause";
    static constexpr auto fields =
        std::make_tuple(json::field("until_secs", &PersistedPause::until_secs),
                        json::field("indefinite", &PersistedPause::indefinite));
};

// Owner of the pause deadline and of its copy in pause_state.json, so that a pause survives a
// restart. The deadline in memory is the authority while the program runs; the file is best
// effort and replaced atomically, so a crash leaves the old or the new content, never a torn one.
class PauseStateManager {
public:
    // Loads the deadline from `data_dir`/pause_state.json. A missing, unreadable or malformed file
    // means not paused; a deadline in the past is kept (the monitor ends it). Never fails.
    explicit PauseStateManager(const std::filesystem::path& data_dir);

    PauseStateManager(const PauseStateManager&) = delete;
    PauseStateManager& operator=(const PauseStateManager&) = delete;

    // 0: not paused; kPausedUntilResumed: paused until resumed; else the Unix second at which
    // tracking resumes. Each load, store and exchange is atomic and takes no lock.
    std::atomic<std::int64_t> paused_until;

    const std::filesystem::path& path() const { return path_; }

    // Writes the file (creating its folder when missing). Does not touch `paused_until`: callers
    // change the deadline first. Failures are ignored. Thread-safe.
    void persist(const PersistedPause& state);

    // Each of these changes the deadline and writes the matching file as one step, so that when
    // two threads change the pause at once the file ends with the value that stays in memory.
    // Thread-safe.
    //
    // Pauses until `deadline` (a Unix second, or kPausedUntilResumed), replacing any pause.
    void pause(std::int64_t deadline);
    // Ends any pause; returns the deadline it replaced (0 when tracking was running).
    std::int64_t resume();
    // Ends a timed pause whose deadline is at or before `now`; false when there was none or when
    // another thread changed the pause meanwhile.
    bool end_if_expired(std::int64_t now);

private:
    void write_locked(const PersistedPause& state);

    std::filesystem::path path_;
    std::mutex write_lock_;  // orders the writes of the file; guards no data
};

}  // namespace pondrik
