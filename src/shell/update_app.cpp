#include "shell/update_app.h"

#include "activity/frontmost.h"

namespace pondrik {

Result<std::shared_ptr<Updater>> make_updater(const UpdaterConfig& config) {
    if (config.endpoints.empty() || config.pubkey.empty()) {
        return Error{"no update endpoint or public key configured"};
    }
    // Downloading and installing is not part of this build yet.
    return Error{"this build cannot download updates"};
}

UpdateApp make_update_app(ShellApp& app) {
    UpdateApp update;
    update.events = borrowed(app.events);
    update.dialogs = borrowed(app.dialogs);
    update.process = borrowed(app.process);
    update.obtain_updater = [config = app.context.updater] { return make_updater(config); };
    update.website_host = extract_domain(app.context.website_url).value_or(app.context.website_url);
    return update;
}

}  // namespace pondrik
