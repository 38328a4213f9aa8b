#include "browser_link/report_listener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browser_link/report_socket.h"

namespace pondrik {
namespace {

// A browser starts one host per profile that runs the extension; more connections than this
// from one process are not a browser's.
constexpr std::size_t kMaxConnectionsPerPeer = 4;
// All peers together, which bounds the listener's descriptors.
constexpr std::size_t kMaxConnections = 128;
// The reports one connection may send: the extension reports each change and a heartbeat, a
// burst of a few while a page loads. A connection over its budget is not read until it has
// earned a report again, so that a sender in a loop costs little and delays nobody else.
constexpr double kReportsPerSecond = 10;
constexpr double kReportBurst = 20;
// Read from a connection at a time, so that each connection gets its turn every round.
constexpr std::size_t kReadPiece = 4096;

using Clock = std::chrono::steady_clock;

struct Connection {
    UniqueFd fd;
    TabReports::Source source = 0;
    std::int64_t peer = 0;  // the connecting process
    std::string pending;
    double budget = kReportBurst;
    Clock::time_point counted_at = Clock::now();

    void earn(Clock::time_point now) {
        const std::chrono::duration<double> elapsed = now - counted_at;
        budget = std::min(kReportBurst, budget + elapsed.count() * kReportsPerSecond);
        counted_at = now;
    }
    // When the connection has earned its next report.
    Clock::time_point rested_at() const {
        return counted_at + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>((1 - budget) / kReportsPerSecond));
    }
    bool has_line() const { return pending.find('\n') != std::string::npos; }
};

Error os_error(const std::string& what) {
    return Error{what + ": " + std::strerror(errno) + " (os error " + std::to_string(errno) + ")"};
}

struct Peer {
    std::int64_t pid = 0;
    std::int64_t browser = 0;  // the process that started it
};

// The connecting process and its browser, or none when it may not report.
std::optional<Peer> admitted_peer(int fd, uid_t owner) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials) {
        return std::nullopt;
    }
    if (credentials.uid != owner) {
        std::fprintf(stderr, "[pondrik] refused a browser report connection from user %u\n",
                     static_cast<unsigned>(credentials.uid));
        return std::nullopt;
    }
    const std::optional<std::int64_t> browser = parent_process(credentials.pid);
    if (!browser) {
        return std::nullopt;
    }
    return Peer{credentials.pid, *browser};
}

}  // namespace

std::optional<std::int64_t> parent_process(std::int64_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return std::nullopt;
    }
    // "pid (command) state ppid ...": the command may hold spaces and parentheses itself.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    std::int64_t parent = 0;
    if (!(rest >> state >> parent) || parent <= 0) {
        return std::nullopt;
    }
    return parent;
}

Result<std::unique_ptr<TabReportListener>> TabReportListener::open(
    const std::filesystem::path& path, std::shared_ptr<TabReports> reports, uid_t owner) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path) {
        return Error{"socket path too long: " + text};
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);

    struct stat existing {};
    if (::lstat(text.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            return Error{"not a socket, left alone: " + text};
        }
        if (connect_tab_report_socket(path).ok()) {
            return Error{"another program listens at " + text};
        }
        ::unlink(text.c_str());
    }

    UniqueFd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listening.ok()) {
        return os_error("socket");
    }
    if (::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return os_error("bind " + text);
    }
    // The owner's alone, made so after the bind rather than through the umask, which is the whole
    // process's while other threads create files. Meanwhile the folder is private, and other
    // users' connections are refused anyway.
    if (::chmod(text.c_str(), 0600) != 0) {
        Error error = os_error("chmod " + text);
        ::unlink(text.c_str());
        return error;
    }
    if (::listen(listening.get(), 8) != 0) {
        Error error = os_error("listen " + text);
        ::unlink(text.c_str());
        return error;
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        Error error = os_error("pipe");
        ::unlink(text.c_str());
        return error;
    }
    return std::unique_ptr<TabReportListener>(
        new TabReportListener(path, std::move(listening), UniqueFd(wake[0]), UniqueFd(wake[1]),
                              std::move(reports), owner));
}

TabReportListener::TabReportListener(std::filesystem::path path, UniqueFd listening,
                                     UniqueFd wake_read, UniqueFd wake_write,
                                     std::shared_ptr<TabReports> reports, uid_t owner)
    : path_(std::move(path)),
      listening_(std::move(listening)),
      wake_read_(std::move(wake_read)),
      wake_write_(std::move(wake_write)),
      reports_(std::move(reports)),
      owner_(owner) {}

TabReportListener::~TabReportListener() {
    if (thread_.joinable()) {
        const char stop = 1;
        (void)!::write(wake_write_.get(), &stop, 1);
        thread_.join();
    }
    ::unlink(path_.c_str());
}

void TabReportListener::start() {
    thread_ = std::thread([this] { serve(); });
}

void TabReportListener::serve() {
    std::vector<Connection> connections;
    const auto drop = [&](std::size_t i) {
        reports_->close_source(connections[i].source);
        connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
    };
    // Reads the complete lines of connection `i` that its budget allows.
    const auto take_lines = [&](Connection& c, Clock::time_point now) {
        c.earn(now);
        std::size_t line_end;
        while (c.budget >= 1 && (line_end = c.pending.find('\n')) != std::string::npos) {
            c.budget -= 1;
            Result<TabReport> report =
                read_tab_report(std::string_view(c.pending).substr(0, line_end));
            if (report) {
                reports_->report(c.source, std::move(*report));
            }
            c.pending.erase(0, line_end + 1);
        }
    };
    for (;;) {
        auto now = Clock::now();
        // A connection with a whole line left waits for its budget, unread, and the listener
        // wakes when the first of them has earned it.
        std::optional<Clock::time_point> wake_at;
        std::vector<pollfd> watched{{wake_read_.get(), POLLIN, 0}, {listening_.get(), POLLIN, 0}};
        for (Connection& c : connections) {
            c.earn(now);
            const bool resting = c.has_line();
            if (resting) {
                const Clock::time_point at = c.budget >= 1 ? now : c.rested_at();
                wake_at = wake_at ? std::min(*wake_at, at) : at;
            }
            watched.push_back({resting ? -1 : c.fd.get(), POLLIN, 0});
        }
        int timeout = -1;
        if (wake_at) {
            timeout = static_cast<int>(std::max<std::int64_t>(
                0, std::chrono::ceil<std::chrono::milliseconds>(*wake_at - now).count()));
        }
        if (::poll(watched.data(), watched.size(), timeout) < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::perror("[pondrik] browser report listener");
            return;
        }
        if (watched[0].revents != 0) {
            break;
        }
        now = Clock::now();
        // Connections first, from the back, so that the indexes of those not yet looked at hold.
        for (std::size_t i = connections.size(); i-- > 0;) {
            Connection& c = connections[i];
            if (watched[i + 2].revents != 0) {
                char buffer[kReadPiece];
                const ssize_t got = ::recv(c.fd.get(), buffer, sizeof buffer, 0);
                if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                    continue;
                }
                if (got <= 0) {
                    drop(i);
                    continue;
                }
                c.pending.append(buffer, static_cast<std::size_t>(got));
            }
            take_lines(c, now);
            if (!c.has_line() && c.pending.size() > kMaxTabReportBytes) {
                drop(i);
            }
        }
        if (watched[1].revents != 0) {
            UniqueFd peer(
                ::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!peer.ok() || connections.size() >= kMaxConnections) {
                continue;
            }
            const std::optional<Peer> admitted = admitted_peer(peer.get(), owner_);
            if (!admitted ||
                std::count_if(connections.begin(), connections.end(), [&](const Connection& c) {
                    return c.peer == admitted->pid;
                }) >= static_cast<std::ptrdiff_t>(kMaxConnectionsPerPeer)) {
                continue;
            }
            Connection added;
            added.fd = std::move(peer);
            added.source = reports_->open_source(admitted->browser);
            added.peer = admitted->pid;
            connections.push_back(std::move(added));
        }
    }
    for (std::size_t i = connections.size(); i-- > 0;) {
        drop(i);
    }
}

}  // namespace pondrik
