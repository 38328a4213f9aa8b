#pragma once

#include <filesystem>
#include <memory>

#include "browser_link/tab_reports.h"

namespace pondrik {

// What the commands share with the monitor about the browser extension: the reports it sent and
// the page that tells the user how to add it. Registered as managed state ("browser").
struct BrowserLink {
    std::shared_ptr<TabReports> reports = std::make_shared<TabReports>();
    // In the resource folder, beside the extension it explains; empty when unknown.
    std::filesystem::path setup_page;
    // The native-messaging host beside the program; empty when unknown.
    std::filesystem::path host_program;
};

// The set-up page inside the resource folder.
std::filesystem::path browser_setup_page(const std::filesystem::path& resource_dir);

// Registers the host with every Chromium-family browser of this user that is installed or has
// its folder by now, when the host program exists. Repeated whenever browser access is looked
// at, so that a browser installed or first run while the program runs finds the host. Failures
// are logged. Thread-safe.
void register_browser_host_for_user(const BrowserLink& link);

// Registers the host again, then opens the set-up page with the system's opener, without
// waiting; a failure is ignored.
void open_browser_setup(const BrowserLink& link);

// At start: listens for the host's reports on the program's socket, for the rest of the run, and
// registers the host. Failures are logged; the program then goes on without browser addresses.
void start_browser_link(const BrowserLink& link);

}  // namespace pondrik
