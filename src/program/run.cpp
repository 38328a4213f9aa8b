#include "program/run.h"

#include <unistd.h>

#include <memory>

#include "activity/activity_monitor.h"
#include "commands/dispatcher.h"
#include "data_dir.h"
#include "framework/resource_folder.h"
#include "platform/application.h"
#include "platform/share_action.h"
#include "shell/app_menus.h"
#include "shell/shell_app.h"
#include "shell/startup.h"

const pondrik::EmbeddedAssets& pondrik_pages();

namespace pondrik {

namespace {

// The webviews' storage (the pages' local storage) beside the program's own files.
std::filesystem::path webview_data_dir() {
    std::optional<std::filesystem::path> dir = data_dir_path();
    return dir ? *dir / "webview" : std::filesystem::path();
}

}  // namespace

int run() {
    // Standard output is not the program's: anything a library writes there goes to the errors.
    dup2(STDERR_FILENO, STDOUT_FILENO);

    auto monitor = std::make_shared<ActivityMonitor>();

    ApplicationOptions options;
    options.context = build_context_on_own_thread(build_app_context);
    options.pages = &pondrik_pages();
    options.resource_dir = default_resource_dir();
    options.webview_data_dir = webview_data_dir();
    options.unique = true;
    Application app(std::move(options));

    app.state().manage(monitor);
    app.state().manage(std::make_shared<ShareSheet>(
        ShareSheet{std::make_shared<DesktopShareAction>(&app.dialogs()), std::filesystem::path()}));
    // Declared after the application, so that a command still running on a worker finishes before
    // the application's state goes away.
    CommandWorkers workers;
    AppHandle handle{app.state(), app.events(), &app.windows(), &workers};
    app.set_command_handler([&handle](Invocation& call) { return dispatch_command(handle, call); });

    std::unique_ptr<ShellApp> shell;
    app.set_setup([&shell, monitor](Application& a) -> ErrorText {
        shell = std::make_unique<ShellApp>(ShellApp{a.context(), a.state(), a.events(), a.windows(),
                                                    a.dialogs(), a.menus(), a.opener(), a.process(),
                                                    a.resources().root()});
        return setup_app(*shell, monitor);
    });
    app.set_reopen([&shell](Application&) {
        if (shell) {
            on_second_start(*shell);
        }
    });
    return app.run();
}

}  // namespace pondrik
