#pragma once

#include <string>
#include <string_view>

namespace pondrik {

// Events from the program to the pages. Thread safety: both members may be called from any thread
// (the monitor thread, the update task, the main thread); delivery happens later on the main loop,
// in the order of the calls, to the pages that listen to the event. Neither blocks nor fails: an
// event nobody listens to is dropped.
class EventSink {
public:
    virtual ~EventSink() = default;

    // payload_json is one JSON value ("null" for no payload).
    virtual void emit(std::string_view event, std::string payload_json) = 0;
    // Only to the windows labelled `label`.
    virtual void emit_to(std::string_view label, std::string_view event,
                         std::string payload_json) = 0;
};

}  // namespace pondrik
