#pragma once

#include <memory>

#include "app_context.h"
#include "result.h"
#include "shell/shell_app.h"
#include "update/update_check.h"

// Where the update check gets what it needs of the running application: its events, dialogs,
// restart and the updater built from the application's updater settings.

namespace pondrik {

// The updater for the configured endpoint and public key, or the reason there is none (the check
// reports it as "Updater not available: " and the reason).
Result<std::shared_ptr<Updater>> make_updater(const UpdaterConfig& config);

// The application as one update check sees it; copied into each check. The services are the
// application's own, which outlives every check.
UpdateApp make_update_app(ShellApp& app);

}  // namespace pondrik
