#include "llm/llm_helper.h"
#include "text/trim.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <thread>

#include "json/record.h"
#include "llm/answer_filters.h"
#include "llm/line_queue.h"
#include "text/error_text.h"
#include "text/lower.h"
#include "text/utf8.h"

extern char** environ;

namespace pondrik {
namespace {

// Each diagnostic is one whole line, even when two threads report at once.
void log_line(const std::string& text) {
    std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The debug form of an optional text: Some("…") or None.
std::string debug_optional(const std::optional<std::string>& value) {
    return value ? "Some(" + quote_path(*value) + ")" : "None";
}

// "20s", "250ms", "1.5s".
std::string debug_duration(std::chrono::milliseconds d) {
    const long long ms = d.count();
    if (ms % 1000 == 0) {
        return std::to_string(ms / 1000) + "s";
    }
    if (ms < 1000) {
        return std::to_string(ms) + "ms";
    }
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') {
        fraction.pop_back();
    }
    return std::to_string(ms / 1000) + "." + fraction + "s";
}

// A companion that stops reading must not kill the program with SIGPIPE on the next write.
void ignore_sigpipe() {
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// What the companion may have waiting: an answer is a short line, and only one request waits at a
// time, so a companion past either bound is writing without end and is let go.
constexpr std::size_t kMaxLineBytes = 1 << 20;
constexpr std::size_t kMaxQueuedLines = 64;
constexpr std::size_t kMaxQueuedBytes = 4 << 20;

// The reader thread: the companion's output lines into the queue until the output ends, a read
// fails, a line is not UTF-8 or nobody receives any more. A line or a queue over its bound ends
// it too, and `on_overflow` then shuts the link down. Each byte read is looked at once.
void helper_output_reader(int fd, std::shared_ptr<LineQueue> queue,
                          std::function<void()> on_overflow) {
    std::string pending;
    char buffer[8192];
    bool going = true;
    bool overflow = false;
    auto deliver = [&](std::string line) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!is_valid_utf8(line)) {
            return false;
        }
        switch (queue->send(std::move(line))) {
            case LineQueue::Sent::queued:
                return true;
            case LineQueue::Sent::full:
                log_line("[llm] helper output not taken (over " + std::to_string(kMaxQueuedLines) +
                         " lines or " + std::to_string(kMaxQueuedBytes) +
                         " bytes waiting); disabling helper");
                overflow = true;
                return false;
            case LineQueue::Sent::receiver_gone:
                return false;
        }
        return false;
    };
    while (going) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0 && !pending.empty()) {
                deliver(std::move(pending));
            }
            break;
        }
        const char* at = buffer;
        const char* const end = buffer + n;
        while (at < end) {
            const auto* nl = static_cast<const char*>(std::memchr(at, '\n', end - at));
            const char* stop = nl ? nl : end;
            if (pending.size() + static_cast<std::size_t>(stop - at) > kMaxLineBytes) {
                log_line("[llm] helper output line longer than " + std::to_string(kMaxLineBytes) +
                         " bytes; disabling helper");
                overflow = true;
                going = false;
                break;
            }
            pending.append(at, stop);
            if (!nl) {
                break;
            }
            if (!deliver(std::exchange(pending, std::string()))) {
                going = false;
                break;
            }
            at = nl + 1;
        }
    }
    ::close(fd);
    queue->close_sender(overflow);
    if (overflow && on_overflow) {
        on_overflow();
    }
}

void close_fds(std::initializer_list<int> fds) {
    for (int fd : fds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

// Starts `path` with stdin and stdout piped, stderr shared, no other descriptor, in a process group
// of its own so that shutting down also ends whatever it started.
int start_child(const std::filesystem::path& path, pid_t& pid, int& child_stdin,
                int& child_stdout) {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        const int err = errno;
        close_fds({in[0], in[1], out[0], out[1]});
        return err;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Libraries keep descriptors of their own without close-on-exec (the JavaScript engine's
    // /dev/urandom, for one): the companion gets its three standard streams and nothing else.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t no_mask;
    sigemptyset(&no_mask);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &no_mask);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    const std::string program = path.string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close_fds({in[0], out[1]});
    if (rc != 0) {
        close_fds({in[1], out[0]});
        return rc;
    }
    child_stdin = in[1];
    child_stdout = out[0];
    return 0;
}

LlmRequest availability_probe() {
    LlmRequest probe;
    probe.op = "availability";
    return probe;
}

}  // namespace

std::shared_ptr<LlmHelper> LlmHelper::detached(std::chrono::milliseconds timeout) {
    return std::shared_ptr<LlmHelper>(new LlmHelper(timeout));
}

std::shared_ptr<LlmHelper> LlmHelper::spawn(const std::filesystem::path& path,
                                            std::chrono::milliseconds timeout) {
    std::shared_ptr<LlmHelper> helper = detached(timeout);
    struct stat info {};
    if (!path.is_absolute() || ::stat(path.c_str(), &info) != 0) {
        log_line("[llm] helper binary not found at " + quote_path(path) + ", disabled");
        return helper;
    }
    ignore_sigpipe();
    pid_t pid = -1;
    int child_stdin = -1;
    int child_stdout = -1;
    if (const int err = start_child(path, pid, child_stdin, child_stdout); err != 0) {
        log_line("[llm] failed to spawn helper: " + os_error_text(err));
        return helper;
    }
    auto queue = std::make_shared<LineQueue>(kMaxQueuedLines, kMaxQueuedBytes);
    std::weak_ptr<LlmHelper> link = helper;
    std::thread(helper_output_reader, child_stdout, queue, [link] {
        if (auto held = link.lock()) {
            held->shutdown();
        }
    }).detach();
    {
        std::lock_guard lock(helper->pipe_mutex_);
        helper->pipe_ = Pipe{queue, pid, child_stdin};
    }

    std::optional<LlmResponse> answer = helper->send_request(availability_probe());
    if (!answer) {
        log_line("[llm] no response from helper; disabling");
        helper->shutdown();
    } else if (answer->result == "available") {
        log_line("[llm] helper attached, local model available");
        helper->attached_ = true;
    } else if (!answer->result) {
        // A companion that does not understand the probe will not understand it later either.
        log_line("[llm] helper reports unavailable: " + debug_optional(answer->error) +
                 "; disabling");
        helper->shutdown();
    } else {
        log_line("[llm] helper reports unavailable: " + debug_optional(answer->result) +
                 "; looking again later");
    }
    return helper;
}

bool LlmHelper::available() {
    if (attached()) {
        return true;
    }
    std::function<void()> hook;
    {
        std::lock_guard lock(wanted_mutex_);
        hook = wanted_;
    }
    if (hook) {
        hook();
    }
    return false;
}

void LlmHelper::on_wanted(std::function<void()> hook) {
    std::lock_guard lock(wanted_mutex_);
    wanted_ = std::move(hook);
}

bool LlmHelper::look_again() {
    const bool before = attached();
    std::optional<LlmResponse> answer = send_request(availability_probe());
    bool now = false;
    if (answer) {
        // Under the lock, so that a shutdown meanwhile has the last word.
        std::lock_guard lock(pipe_mutex_);
        now = pipe_.has_value() && answer->result == "available";
        attached_ = now;
    }
    if (now == before) {
        return false;
    }
    if (now) {
        log_line("[llm] local model available; helper attached");
    } else {
        log_line("[llm] local model no longer available: " +
                 debug_optional(answer ? (answer->result ? answer->result : answer->error)
                                       : std::nullopt));
    }
    return true;
}

LlmHelper::~LlmHelper() {
    shutdown();
}

std::optional<LlmResponse> LlmHelper::send_request(LlmRequest request) {
    request.id = static_cast<std::int64_t>(next_id_.fetch_add(1));
    const std::string text = json::to_text(request) + "\n";

    std::unique_lock lock(pipe_mutex_);
    if (!pipe_) {
        return std::nullopt;
    }
    if (!write_all(pipe_->child_stdin, text)) {
        lock.unlock();
        shutdown();
        return std::nullopt;
    }
    // One deadline for the whole wait: lines that answer other requests do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    bool discarded = false;
    for (;;) {
        const auto left = std::max(std::chrono::milliseconds(0),
                                   std::chrono::ceil<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now()));
        std::string line;
        switch (pipe_->receiver->receive(left, line)) {
            case LineQueue::Status::timed_out:
                log_line("[llm] request timed out after " + debug_duration(timeout_) +
                         "; disabling helper");
                lock.unlock();
                shutdown();
                return std::nullopt;
            case LineQueue::Status::closed:
                lock.unlock();
                shutdown();
                return std::nullopt;
            case LineQueue::Status::line:
                break;
        }
        const std::string_view trimmed = trim_unicode(line);
        Result<LlmResponse> response = json::read_text<LlmResponse>(trimmed);
        if (!response) {
            log_line("[llm] bad response: " + std::string(trimmed) + " (" + response.error() + ")");
            return std::nullopt;
        }
        // A line left over from an earlier request (one that timed out, say) or written on the
        // companion's own would otherwise answer this request, and every later answer would be
        // one behind.
        // Reported once per request: a companion writing without end must not flood the log.
        if (response->id != request.id) {
            if (!discarded) {
                log_line("[llm] discarded an answer to another request (id " +
                         std::to_string(response->id) + ")");
            }
            discarded = true;
            continue;
        }
        return std::move(response).value();
    }
}

std::optional<LlmResponse> LlmHelper::exchange(LlmRequest request) {
    if (!available()) {
        return std::nullopt;
    }
    return send_request(std::move(request));
}

void LlmHelper::shutdown() {
    attached_ = false;
    std::lock_guard lock(pipe_mutex_);
    // Again under the lock: a look_again that held it may have set it meanwhile.
    attached_ = false;
    if (!pipe_) {
        return;
    }
    ::close(pipe_->child_stdin);
    ::kill(-pipe_->child, SIGKILL);
    ::kill(pipe_->child, SIGKILL);
    while (::waitpid(pipe_->child, nullptr, 0) < 0 && errno == EINTR) {
    }
    pipe_->receiver->close_receiver();
    pipe_.reset();
}

std::optional<pid_t> LlmHelper::child_pid() const {
    std::lock_guard lock(pipe_mutex_);
    if (!pipe_) {
        return std::nullopt;
    }
    return pipe_->child;
}

std::optional<std::string> LlmHelper::classify_site(std::string domain,
                                                    std::optional<std::string> title) {
    LlmRequest request;
    request.op = "classify_site";
    request.domain = std::move(domain);
    request.title = std::move(title);
    std::optional<LlmResponse> answer = exchange(std::move(request));
    return answer ? answer->category : std::nullopt;
}

std::optional<std::string> LlmHelper::classify_app(std::string bundle_id,
                                                   std::optional<std::string> title) {
    LlmRequest request;
    request.op = "classify_app";
    request.title = std::move(title);
    request.bundle_id = std::move(bundle_id);
    std::optional<LlmResponse> answer = exchange(std::move(request));
    return answer ? answer->category : std::nullopt;
}

std::optional<std::string> LlmHelper::narrate_insights(NarrationInput insights) {
    LlmRequest request;
    request.op = "narrate_insights";
    request.insights = std::move(insights);
    std::optional<LlmResponse> answer = exchange(std::move(request));
    return answer ? answer->narration : std::nullopt;
}

namespace {

// The answer's error on its own line; the text member still counts when present too.
void report_error(std::string_view op, const LlmResponse& answer) {
    if (answer.error) {
        log_line("[llm] " + std::string(op) + " error: " + *answer.error);
    }
}

// The narration cleaned of markup and hints; none when nothing is left.
std::optional<std::string> cleaned_narration(const LlmResponse& answer) {
    if (!answer.narration) {
        return std::nullopt;
    }
    std::string text = strip_hint_brackets(*answer.narration);
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

bool claims_unmet_goal(const GoalFacts& goal, const std::string& lower) {
    const std::pair<const std::optional<GoalMetric>*, std::string_view> metrics[] = {
        {&goal.focus, "focus"}, {&goal.switches, "switch"}, {&goal.distracting, "distract"}};
    for (const auto& [metric, stem] : metrics) {
        if (*metric && !(*metric)->met && claims_goal_done(lower, stem)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> LlmHelper::summarize_takeaway(TakeawayInput takeaway) {
    const std::optional<GoalFacts> goal = takeaway.goal;
    const std::int64_t focus_delta = takeaway.focus_delta_secs;
    const std::int64_t switches_delta = takeaway.switches_delta;
    LlmRequest request;
    request.op = "summarize_takeaway";
    request.takeaway = std::move(takeaway);
    std::optional<LlmResponse> answer = exchange(std::move(request));
    if (!answer) {
        return std::nullopt;
    }
    report_error("summarize_takeaway", *answer);
    std::optional<std::string> text = cleaned_narration(*answer);
    if (!text) {
        return std::nullopt;
    }
    const std::string lower = to_lower(*text);
    if (goal && claims_unmet_goal(*goal, lower)) {
        log_line("[llm] dropped takeaway claiming an unmet goal as met: " + quote_path(*text));
        return std::nullopt;
    }
    if (takeaway_misstates_comparison(lower, focus_delta, switches_delta)) {
        log_line("[llm] dropped takeaway misstating the comparison: " + quote_path(*text));
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> LlmHelper::summarize_distractions(DistractionsInput distractions) {
    LlmRequest request;
    request.op = "summarize_distractions";
    request.distractions = std::move(distractions);
    std::optional<LlmResponse> answer = exchange(std::move(request));
    if (!answer) {
        return std::nullopt;
    }
    report_error("summarize_distractions", *answer);
    return cleaned_narration(*answer);
}

std::optional<std::string> LlmHelper::suggest_intent(std::string activity_summary) {
    LlmRequest request;
    request.op = "suggest_intent";
    request.activity_summary = std::move(activity_summary);
    std::optional<LlmResponse> answer = exchange(std::move(request));
    if (!answer) {
        return std::nullopt;
    }
    report_error("suggest_intent", *answer);
    return answer->result;
}

DistractionNarrator distraction_narrator(std::shared_ptr<LlmHelper> llm) {
    return [llm = std::move(llm)](const DistractionsInput& input) {
        return llm->summarize_distractions(input);
    };
}

}  // namespace pondrik
