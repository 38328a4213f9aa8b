#pragma once

#include "framework/event_sink.h"
#include "framework/managed_state.h"
#include "framework/windows.h"
#include "framework/worker_lane.h"

namespace pondrik {

// What commands and menu actions reach of the running application: its managed state, the events
// to the pages and, where windows exist, the windows. The platform layer hands out one for the
// whole run; the dispatcher driver makes one without windows. The referenced services outlive it
// and every copy of it (a command running on a worker lane holds a copy).
// Thread safety: that of each service (all of them may be used from any thread).
struct AppHandle {
    ManagedState& state;
    EventSink& events;
    // Null where the application has no windows at all (the dispatcher driver).
    Windows* windows = nullptr;
    // Where slow commands run; null runs every command on the calling thread (tests).
    CommandWorkers* workers = nullptr;
};

}  // namespace pondrik
