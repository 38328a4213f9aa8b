#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "llm/distractions_input.h"
#include "llm/protocol.h"

// The main program's link to the companion program pondrik-llm: starts it, probes whether the
// language model is available, then exchanges one request line for one answer line at a time.
// A model that is not available at first (its server starts later, or stops) is looked for again
// with look_again; the companion keeps running meanwhile.
// Never fails its callers: whatever goes wrong, an operation answers no text. A companion that
// times out, stops reading or stops writing, or writes more than the link keeps waiting (an
// overlong line, too many lines nobody asked for), is shut down for the rest of the run. An answer
// whose id is not the waiting request's is dropped. Diagnostics are
// "[llm] " lines on standard error.

namespace pondrik {

class LineQueue;

class LlmHelper {
public:
    // How long an exchange waits for the answer line before the link is shut down.
    static constexpr std::chrono::milliseconds kDefaultTimeout{20'000};

    // Starts the companion at `path` and waits (at most `timeout`) for its availability answer.
    // Only an absolute path is started: a relative one is reported as not found, like a missing
    // file, and the link stays detached. Always returns a handle.
    static std::shared_ptr<LlmHelper> spawn(const std::filesystem::path& path,
                                            std::chrono::milliseconds timeout = kDefaultTimeout);

    // A link that never had a companion, made without a message.
    static std::shared_ptr<LlmHelper> detached(std::chrono::milliseconds timeout = kDefaultTimeout);

    LlmHelper(const LlmHelper&) = delete;
    LlmHelper& operator=(const LlmHelper&) = delete;
    ~LlmHelper();

    // True only while the companion has said "available" and the link has not been shut down.
    bool attached() const { return attached_.load(); }

    // attached(), for a feature that wants the model: when it is not available, the hook set with
    // on_wanted runs, so that the model is looked for again soon. Any thread.
    bool available();

    // Asks the companion again whether the model is available and follows its answer. Returns
    // whether attached() changed. Without a companion, nothing is asked. Blocks up to the
    // timeout; call it off the main thread.
    bool look_again();

    // What available() runs when the model is wanted but not there; empty: nothing. Any thread;
    // the hook runs on the caller's thread and must not block.
    void on_wanted(std::function<void()> hook);

    std::optional<std::string> classify_site(std::string domain, std::optional<std::string> title);
    std::optional<std::string> classify_app(std::string bundle_id,
                                            std::optional<std::string> title);
    std::optional<std::string> narrate_insights(NarrationInput insights);
    // Cleaned with strip_hint_brackets; dropped when it claims an unmet goal or misstates the
    // comparison.
    std::optional<std::string> summarize_takeaway(TakeawayInput takeaway);
    std::optional<std::string> summarize_distractions(DistractionsInput distractions);
    std::optional<std::string> suggest_intent(std::string activity_summary);

    // Closes the companion's input, kills and reaps it. Idempotent.
    void shutdown();

    // The process id of the running companion, or none (for tests).
    std::optional<pid_t> child_pid() const;

private:
    struct Pipe {
        std::shared_ptr<LineQueue> receiver;
        pid_t child = -1;
        int child_stdin = -1;
    };

    explicit LlmHelper(std::chrono::milliseconds timeout) : timeout_(timeout) {}

    std::optional<LlmResponse> send_request(LlmRequest request);
    std::optional<LlmResponse> exchange(LlmRequest request);

    std::mutex wanted_mutex_;
    std::function<void()> wanted_;
    mutable std::mutex pipe_mutex_;
    std::optional<Pipe> pipe_;
    std::atomic<std::uint64_t> next_id_{1};
    std::atomic<bool> attached_{false};
    std::chrono::milliseconds timeout_;
};

// The narrator that the distraction summary asks: the link's summarize_distractions.
DistractionNarrator distraction_narrator(std::shared_ptr<LlmHelper> llm);

}  // namespace pondrik
