#include "browser_link/host_relay.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "browser_link/report_socket.h"
#include "browser_link/tab_report.h"

namespace pondrik {

HostRelay::HostRelay(Connect connect, Log log, std::chrono::milliseconds send_limit)
    : connect_(std::move(connect)),
      log_(std::move(log)),
      frames_(
          kMaxTabReportBytes, [this](std::string_view message) { forward(message); },
          [this](std::string_view why) { log_("refused a message: " + std::string(why)); }),
      send_limit_(send_limit) {}

void HostRelay::feed(std::string_view bytes) {
    frames_.feed(bytes);
}

void HostRelay::forward(std::string_view message) {
    Result<TabReport> report = read_tab_report(message);
    if (!report) {
        log_("refused a message: " + report.error());
        return;
    }
    const std::string line = tab_report_line(*report) + "\n";
    // One fresh attempt when the program restarted since the last report.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!program_.ok()) {
            program_ = connect_();
            if (!program_.ok()) {
                return;
            }
        }
        if (send_all(program_.get(), line, send_limit_)) {
            return;
        }
        program_.reset();
    }
}

int relay_until_closed(int input, HostRelay& relay) {
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return 1;
        }
        if (got == 0) {
            return 0;
        }
        relay.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
}

}  // namespace pondrik
