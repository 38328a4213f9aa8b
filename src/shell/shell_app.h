#pragma once

#include <filesystem>
#include <memory>

#include "app_context.h"
#include "framework/app_handle.h"
#include "framework/dialog_service.h"
#include "framework/event_sink.h"
#include "framework/managed_state.h"
#include "framework/menu_model.h"
#include "framework/opener.h"
#include "framework/process_control.h"
#include "framework/windows.h"

namespace pondrik {

// What start-up, the menus and the window placement reach of the running application. The desktop
// program fills it from its framework; tests fill it with fakes. The services outlive it.
struct ShellApp {
    const AppContext& context;
    ManagedState& state;
    EventSink& events;
    Windows& windows;
    DialogService& dialogs;
    MenuService& menus;
    Opener& opener;
    ProcessControl& process;
    std::filesystem::path resource_dir;

    AppHandle handle() { return AppHandle{state, events, &windows}; }
};

// A shared handle on a service the application owns for the whole run, for threads that want one.
// It owns nothing: the application outlives every thread that holds it.
template <class T>
std::shared_ptr<T> borrowed(T& service) {
    return std::shared_ptr<T>(std::shared_ptr<void>(), &service);
}

// The label of the pet window, the only window that exists at start.
inline constexpr const char* kPetWindow = "main";

}  // namespace pondrik
