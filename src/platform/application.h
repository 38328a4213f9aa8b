#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_context.h"
#include "framework/dialog_service.h"
#include "framework/embedded_assets.h"
#include "framework/event_sink.h"
#include "framework/invocation.h"
#include "framework/managed_state.h"
#include "framework/menu_model.h"
#include "framework/opener.h"
#include "framework/process_control.h"
#include "framework/resource_folder.h"
#include "framework/windows.h"

namespace pondrik {

struct ApplicationOptions {
    AppContext context;
    // The application's pages, served as pondrik://localhost/<path>.
    const EmbeddedAssets* pages = nullptr;
    std::filesystem::path resource_dir;
    // Where the webviews keep local storage and caches (shared by all windows).
    std::filesystem::path webview_data_dir;
    // One instance per user session (on the session bus): a second start hands itself to the
    // running one, which runs the reopen hook, and ends. Without a session bus every start runs.
    bool unique = false;
};

// The desktop application: one GtkApplication, its windows and webviews, and the framework's
// services. Construct it on the thread that will run the main loop; that thread becomes the main
// thread. Services (windows(), events(), dialogs(), ...) are valid for the object's lifetime and
// state each member's thread rules in their own headers.
class Application {
public:
    // The start-up hook: runs once on the main thread after the configured windows exist. An error
    // ends the program (written to standard error, exit status 1).
    using Setup = std::function<ErrorText(Application&)>;

    explicit Application(ApplicationOptions options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Before run(): the handler of the pages' application commands, and the start-up hook.
    void set_command_handler(CommandHandler handler);
    void set_setup(Setup setup);
    // Runs on the main thread when another start of the program hands itself over (unique only).
    void set_reopen(std::function<void(Application&)> reopen);

    // Runs the main loop until exit(); returns the exit status.
    int run();

    const AppContext& context() const;
    ManagedState& state();
    Windows& windows();
    EventSink& events();
    DialogService& dialogs();
    Opener& opener();
    ProcessControl& process();
    MenuService& menus();
    const ResourceFolder& resources() const;

    struct Impl;
    // The GTK side, for the platform's own tests.
    Impl& internals() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pondrik
