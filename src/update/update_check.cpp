#include "update/update_check.h"

#include <iostream>
#include <thread>

namespace pondrik {

std::atomic<bool> UPDATE_IN_PROGRESS{false};

int update_percentage(std::uint64_t downloaded, std::uint64_t total) {
    double pct = static_cast<double>(downloaded) / static_cast<double>(total) * 100.0;
    if (pct > 100.0)
        pct = 100.0;
    return static_cast<int>(pct);
}

namespace {

// Releases the flag on every way out, exceptions included.
struct FlagRelease {
    bool armed = true;
    ~FlagRelease() {
        if (armed)
            UPDATE_IN_PROGRESS.store(false);
    }
};

std::string available_text(const AvailableUpdate& update) {
    const std::string notes = update.notes.value_or("");
    if (notes.empty())
        return "Pondrik " + update.version + " is available. Update now?";
    return "Pondrik " + update.version + " is available.\n\n" + notes + "\n\nUpdate now?";
}

}  // namespace

void check_for_updates(UpdateApp app, bool manual) {
    bool expected = false;
    if (!UPDATE_IN_PROGRESS.compare_exchange_strong(expected, true))
        return;
    FlagRelease release;
    std::ostream& err = app.diagnostics ? *app.diagnostics : std::cerr;
    try {
        auto updater = app.obtain_updater ? app.obtain_updater()
                                          : Result<std::shared_ptr<Updater>>(Error{"no updater"});
        if (!updater) {
            err << "Updater not available: " << updater.error() << "\n";
            // Asked by the user, the check answers even when this build has no way to update.
            if (manual) {
                app.dialogs->show_blocking(MessageDialog::ok(
                    "Check for Updates", "This build of Pondrik does not update itself.",
                    DialogKind::info));
            }
            return;
        }
        auto found = (*updater)->check();
        if (!found) {
            err << "Update check failed: " << found.error() << "\n";
            if (manual) {
                app.dialogs->show_blocking(MessageDialog::ok(
                    "Update Error", "Could not check for updates. Please try again later.",
                    DialogKind::error));
            }
            return;
        }
        if (!found->has_value()) {
            if (manual) {
                app.dialogs->show_blocking(
                    MessageDialog::ok("No Updates", "Pondrik is up to date!", DialogKind::info));
            }
            return;
        }
        const AvailableUpdate& update = **found;
        if (!app.dialogs->show_blocking(
                MessageDialog::two_buttons("Update Available", available_text(update),
                                           DialogKind::info, "Update", "Not Now"))) {
            return;
        }
        std::uint64_t downloaded = 0;
        auto installed = (*updater)->download_and_install(
            update,
            [&](std::uint64_t n, std::optional<std::uint64_t> total) {
                downloaded += n;
                if (total && *total != 0) {
                    app.events->emit("update-progress",
                                     std::to_string(update_percentage(downloaded, *total)));
                }
            },
            [] {});
        if (installed) {
            app.events->emit("update-progress", "100");
            // A relaunch that works ends this process; one that fails leaves the new version
            // installed for the next start, so it is reported like any install failure.
            if (auto failed = app.process->relaunch())
                installed = Error{*failed};
        }
        if (!installed) {
            err << "Update install failed: " << installed.error() << "\n";
            app.events->emit("update-progress-done", "null");
            std::string text = "Failed to install update: " + installed.error();
            if (!app.website_host.empty()) {
                text += "\n\nTry downloading from " + app.website_host + " instead.";
            }
            app.dialogs->show_blocking(MessageDialog::ok("Update Error", text, DialogKind::error));
        }
    } catch (const std::exception& e) {
        err << "Update check failed: " << e.what() << "\n";
    }
}

void start_update_check(UpdateApp app, bool manual) {
    std::thread([app = std::move(app), manual]() mutable {
        check_for_updates(std::move(app), manual);
    }).detach();
}

}  // namespace pondrik
