#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "browser_link/native_frames.h"
#include "browser_link/report_socket.h"
#include "fs/unique_fd.h"

namespace pondrik {

// The native-messaging host's one job: takes the browser's framed messages, checks each as a tab
// report, and hands every well-formed one to the program as a line on its socket. Nothing else
// crosses: a refused message is only logged. The socket is connected on the first report and
// again after it broke; a report that finds no program listening, or one that does not read, is
// dropped, since the extension repeats itself. Not thread-safe.
class HostRelay {
public:
    using Connect = std::function<UniqueFd()>;
    using Log = std::function<void(std::string_view line)>;

    // A report the program has not taken within `send_limit` is dropped with its connection.
    HostRelay(Connect connect, Log log, std::chrono::milliseconds send_limit = kReportSendLimit);
    // Its frame reader calls back into it.
    HostRelay(const HostRelay&) = delete;
    HostRelay& operator=(const HostRelay&) = delete;

    void feed(std::string_view bytes);

private:
    void forward(std::string_view message);

    Connect connect_;
    Log log_;
    NativeFrameReader frames_;
    UniqueFd program_;
    std::chrono::milliseconds send_limit_;
};

// Reads `input` until it ends, feeding the relay. Returns 0 at the end of input (the browser
// closed the port), 1 on a read error.
int relay_until_closed(int input, HostRelay& relay);

}  // namespace pondrik
