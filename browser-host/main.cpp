// pondrik-browser-host: the native-messaging host the browser extension talks to. The browser
// starts it with the extension's origin as its argument and its messages on standard input;
// it relays each tab report to the running program and ends when the browser closes the input.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "browser_link/host_relay.h"
#include "browser_link/report_socket.h"

int main() {
    using namespace pondrik;
    const std::optional<std::filesystem::path> socket = tab_report_socket_path();
    HostRelay relay([&socket] { return socket ? connect_tab_report_socket(*socket) : UniqueFd(); },
                    [](std::string_view line) {
                        // The browser copies the host's standard error into its own log.
                        std::fprintf(stderr, "pondrik-browser-host: %.*s\n",
                                     static_cast<int>(line.size()), line.data());
                    });
    return relay_until_closed(STDIN_FILENO, relay);
}
