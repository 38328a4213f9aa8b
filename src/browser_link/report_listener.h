#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "browser_link/tab_reports.h"
#include "fs/unique_fd.h"
#include "result.h"

namespace pondrik {

// The program's end of the browser host's socket: accepts the hosts' connections, reads one
// report per line and keeps each in `reports` under the browser process that started the host
// (the connecting process's parent). Connections of another user are refused at once, and so are
// those of a process that holds a few already; a line that is no well-formed report is skipped; a
// line longer than any report ends its connection. Each connection is read at most at the pace
// of a browser's reports, in turn with the others, so that one sending in a loop delays nobody.
class TabReportListener {
public:
    // Listens at `path`, owner-only. A socket file left by an earlier run is replaced; any other
    // file there, or a socket someone still listens on, is left alone and the listener fails.
    static Result<std::unique_ptr<TabReportListener>> open(const std::filesystem::path& path,
                                                           std::shared_ptr<TabReports> reports,
                                                           uid_t owner = ::geteuid());
    ~TabReportListener();
    TabReportListener(const TabReportListener&) = delete;
    TabReportListener& operator=(const TabReportListener&) = delete;

    // Serves on a thread of its own until the listener is destroyed.
    void start();

private:
    TabReportListener(std::filesystem::path path, UniqueFd listening, UniqueFd wake_read,
                      UniqueFd wake_write, std::shared_ptr<TabReports> reports, uid_t owner);
    void serve();

    std::filesystem::path path_;
    UniqueFd listening_;
    UniqueFd wake_read_;
    UniqueFd wake_write_;
    std::shared_ptr<TabReports> reports_;
    uid_t owner_;
    std::thread thread_;
};

// The parent of process `pid`, from /proc; none when it cannot be read.
std::optional<std::int64_t> parent_process(std::int64_t pid);

}  // namespace pondrik
