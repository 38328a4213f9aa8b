#include "pause_state/pause_state.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "fs/atomic_file.h"
#include "json/writer.h"

namespace pondrik {

namespace {

std::int64_t load_deadline(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return 0;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (!(text << in.rdbuf())) {
        return 0;
    }
    const auto state = json::read_text<PersistedPause>(text.str());
    if (!state) {
        return 0;
    }
    if (state->indefinite) {
        return kPausedUntilResumed;
    }
    return state->until_secs.value_or(0);
}

}  // namespace

PersistedPause PersistedPause::for_deadline(std::int64_t deadline) {
    if (deadline == 0) {
        return {};
    }
    if (deadline == kPausedUntilResumed) {
        return {std::nullopt, true};
    }
    return {deadline, false};
}

std::string PersistedPause::to_text() const {
    json::Writer w(json::Style::indented);
    w.begin_object();
    if (until_secs) {
        w.key("until_secs");
        w.number(*until_secs);
    }
    if (indefinite) {
        w.key("indefinite");
        w.boolean(true);
    }
    w.end_object();
    return std::move(w).take();
}

PauseStateManager::PauseStateManager(const std::filesystem::path& data_dir)
    : paused_until(0), path_(data_dir / "pause_state.json") {
    paused_until.store(load_deadline(path_));
}

void PauseStateManager::persist(const PersistedPause& state) {
    std::lock_guard lock(write_lock_);
    write_locked(state);
}

void PauseStateManager::write_locked(const PersistedPause& state) {
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    // The in-memory deadline stays authoritative; a failed write only loses the restart copy.
    (void)write_file_atomically(path_, state.to_text());
}

void PauseStateManager::pause(std::int64_t deadline) {
    std::lock_guard lock(write_lock_);
    paused_until.store(deadline);
    write_locked(PersistedPause::for_deadline(deadline));
}

std::int64_t PauseStateManager::resume() {
    std::lock_guard lock(write_lock_);
    const std::int64_t previous = paused_until.exchange(0);
    write_locked(PersistedPause{});
    return previous;
}

bool PauseStateManager::end_if_expired(std::int64_t now) {
    std::int64_t deadline = paused_until.load();
    if (deadline == 0 || deadline == kPausedUntilResumed || now < deadline) {
        return false;
    }
    std::lock_guard lock(write_lock_);
    if (!paused_until.compare_exchange_strong(deadline, 0)) {
        return false;
    }
    write_locked(PersistedPause{});
    return true;
}

}  // namespace pondrik
