#pragma once

#include "framework/event_sink.h"
#include "framework/managed_state.h"
#include "framework/windows.h"

namespace pondrik {

// What commands and menu actions reach of the running application: its managed state, the events
// to the pages and, where windows exist, the windows. The platform layer hands out one for the
// whole run; the dispatcher driver makes one without windows. The referenced services outlive it.
// Thread safety: that of each service (all of them may be used from any thread).
struct AppHandle {
    ManagedState& state;
    EventSink& events;
    // Null where the application has no windows at all (the dispatcher driver).
    Windows* windows = nullptr;
};

}  // namespace pondrik
