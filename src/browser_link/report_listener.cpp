#include "browser_link/report_listener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browser_link/report_socket.h"

namespace pondrik {
namespace {

// More hosts than this at once means something other than browsers is connecting.
constexpr std::size_t kMaxConnections = 16;

struct Connection {
    UniqueFd fd;
    TabReports::Source source = 0;
    std::string pending;
};

Error os_error(const std::string& what) {
    return Error{what + ": " + std::strerror(errno) + " (os error " + std::to_string(errno) + ")"};
}

// Why a connecting peer may not report, or empty when it may; its browser's process otherwise.
std::optional<std::int64_t> admitted_browser(int fd, uid_t owner) {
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
    return parent_process(credentials.pid);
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
    for (;;) {
        std::vector<pollfd> watched{{wake_read_.get(), POLLIN, 0}, {listening_.get(), POLLIN, 0}};
        for (const Connection& c : connections) {
            watched.push_back({c.fd.get(), POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::perror("[pondrik] browser report listener");
            return;
        }
        if (watched[0].revents != 0) {
            break;
        }
        // Connections first, from the back, so that the indexes of those not yet looked at hold.
        for (std::size_t i = connections.size(); i-- > 0;) {
            if (watched[i + 2].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::recv(connections[i].fd.get(), buffer, sizeof buffer, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (got <= 0) {
                drop(i);
                continue;
            }
            std::string& pending = connections[i].pending;
            pending.append(buffer, static_cast<std::size_t>(got));
            std::size_t line_end;
            while ((line_end = pending.find('\n')) != std::string::npos) {
                Result<TabReport> report =
                    read_tab_report(std::string_view(pending).substr(0, line_end));
                if (report) {
                    reports_->report(connections[i].source, std::move(*report));
                }
                pending.erase(0, line_end + 1);
            }
            if (pending.size() > kMaxTabReportBytes) {
                drop(i);
            }
        }
        if (watched[1].revents != 0) {
            UniqueFd peer(
                ::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!peer.ok() || connections.size() >= kMaxConnections) {
                continue;
            }
            if (std::optional<std::int64_t> browser = admitted_browser(peer.get(), owner_)) {
                connections.push_back(
                    Connection{std::move(peer), reports_->open_source(*browser), std::string()});
            }
        }
    }
    for (std::size_t i = connections.size(); i-- > 0;) {
        drop(i);
    }
}

}  // namespace pondrik
