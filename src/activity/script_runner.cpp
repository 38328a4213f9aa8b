#include "activity/script_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>
#include <vector>

extern char** environ;

namespace pondrik {
namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }

private:
    int fd_;
};

// Reads what is in the pipe now, without waiting; returns false once the pipe is closed or
// fails, so that a chatty child never blocks on a full pipe while we poll.
bool drain(int fd, std::string& out) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

pid_t spawn(const std::string& program, const std::string& script, int stdout_fd,
            int pipe_read_fd) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return -1;
    }
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipe_read_fd);
    std::vector<std::string> args = {program, "-e", script};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

}  // namespace

ChildScriptRunner::ChildScriptRunner(std::string program, std::chrono::milliseconds limit,
                                     std::chrono::milliseconds poll)
    : program_(std::move(program)), limit_(limit), poll_(poll) {}

std::optional<std::string> ChildScriptRunner::run_script(const std::string& script) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    Fd read_end(fds[0]);
    Fd write_end(fds[1]);
    const pid_t pid = spawn(program_, script, write_end.get(), read_end.get());
    write_end.reset();
    if (pid < 0) {
        return std::nullopt;
    }
    ::fcntl(read_end.get(), F_SETFL, ::fcntl(read_end.get(), F_GETFL) | O_NONBLOCK);

    std::string output;
    bool open = true;
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        if (open) {
            open = drain(read_end.get(), output);
        }
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        if (done < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() - start >= limit_) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            std::fputs("[pondrik] osascript timed out for browser URL\n", stderr);
            return std::nullopt;
        }
        std::this_thread::sleep_for(poll_);
    }
    // Whatever the child wrote before it ended is in the pipe; a descendant that kept the pipe
    // open must not hold us, so this read does not wait either.
    if (open) {
        drain(read_end.get(), output);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return output;
}

}  // namespace pondrik
