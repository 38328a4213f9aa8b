#pragma once

#include <memory>

#include "app_context.h"
#include "result.h"
#include "shell/shell_app.h"
#include "update/update_check.h"

// Where the update check gets what it needs of the running application: its events, dialogs,
// restart and the updater built from the application's updater settings.

namespace pondrik {

// The application as one update check sees it; copied into each check. The services are the
// application's own, which outlives every check.
UpdateApp make_update_app(ShellApp& app);

}  // namespace pondrik
