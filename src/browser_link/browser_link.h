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
};

// The set-up page inside the resource folder.
std::filesystem::path browser_setup_page(const std::filesystem::path& resource_dir);

// Opens the set-up page with the system's opener, without waiting; a failure is ignored.
void open_browser_setup(const BrowserLink& link);

// At start: listens for the host's reports on the program's socket, for the rest of the run, and
// registers `host_program` with the Chromium-family browsers of this user when it exists.
// Failures are logged; the program then goes on without browser addresses.
void start_browser_link(const BrowserLink& link, const std::filesystem::path& host_program);

}  // namespace pondrik
