#include "shell/update_app.h"

#include "activity/frontmost.h"
#include "update/linux_updater.h"

namespace pondrik {

UpdateApp make_update_app(ShellApp& app) {
    UpdateApp update;
    update.events = borrowed(app.events);
    update.dialogs = borrowed(app.dialogs);
    update.process = borrowed(app.process);
    update.obtain_updater = [config = app.context.updater, version = app.context.identity.version] {
        return obtain_updater(config, version);
    };
    update.website_host = extract_domain(app.context.website_url).value_or(app.context.website_url);
    return update;
}

}  // namespace pondrik
