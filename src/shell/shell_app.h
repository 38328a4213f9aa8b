#pragma once

#include <filesystem>

#include "app_context.h"
#include "framework/app_handle.h"
#include "framework/event_sink.h"
#include "framework/managed_state.h"
#include "framework/menu.h"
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
    MenuService& menus;
    Opener& opener;
    ProcessControl& process;
    std::filesystem::path resource_dir;

    AppHandle handle() { return AppHandle{state, events, &windows}; }
};

// The label of the pet window, the only window that exists at start.
inline constexpr const char* kPetWindow = "main";

}  // namespace pondrik
