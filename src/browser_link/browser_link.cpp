#include "browser_link/browser_link.h"

#include <cstdio>
#include <mutex>

#include "browser_link/host_manifests.h"
#include "browser_link/report_listener.h"
#include "browser_link/report_socket.h"
#include "framework/process_control.h"

namespace pondrik {

std::filesystem::path browser_setup_page(const std::filesystem::path& resource_dir) {
    return resource_dir / "browser-extension" / "setup.html";
}

void register_browser_host_for_user(const BrowserLink& link) {
    // Two callers at once would only write the same files twice; one at a time keeps it quiet.
    static std::mutex registering;
    std::lock_guard lock(registering);
    std::error_code ec;
    if (link.host_program.empty() || !std::filesystem::is_regular_file(link.host_program, ec)) {
        return;
    }
    if (std::optional<std::filesystem::path> config = user_config_dir()) {
        (void)register_browser_host(*config, link.host_program,
                                    BrowserInstallDirs::from_environment());
    }
}

void open_browser_setup(const BrowserLink& link) {
    register_browser_host_for_user(link);
    if (link.setup_page.empty()) {
        return;
    }
    (void)open_detached({"xdg-open", link.setup_page.string()});
}

void start_browser_link(const BrowserLink& link) {
    if (std::optional<std::filesystem::path> socket = tab_report_socket_path()) {
        Result<std::unique_ptr<TabReportListener>> listener =
            TabReportListener::open(*socket, link.reports);
        if (listener) {
            (*listener)->start();
            // Serves until the process ends, like every object made at start.
            (void)listener->release();
        } else {
            std::fprintf(stderr, "[pondrik] browser reports: %s\n", listener.error().c_str());
        }
    }
    register_browser_host_for_user(link);
}

}  // namespace pondrik
