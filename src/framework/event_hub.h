#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "framework/event_sink.h"

namespace pondrik {

// Routes events to the windows whose pages listen to them. The program emits through the
// EventSink side (any thread); the pages' listen/unlisten calls and the delivery run on the main
// thread (see MainThread).
class EventHub : public EventSink {
public:
    // Hands one event to one window's page; called on the main thread.
    using Deliver = std::function<void(const std::string& label, const std::string& event,
                                       const std::string& payload_json)>;

    explicit EventHub(Deliver deliver);

    // Main thread only. A page may listen to one event several times; each unlisten undoes one.
    void listen(const std::string& label, const std::string& event);
    void unlisten(const std::string& label, const std::string& event);
    // Drops every listener of a window (its page went away or navigated).
    void forget_window(const std::string& label);
    // Main thread only. Whether the page of that window listens to the event.
    bool listens(const std::string& label, const std::string& event) const;

    // Any thread.
    void emit(std::string_view event, std::string payload_json) override;
    void emit_to(std::string_view label, std::string_view event, std::string payload_json) override;

private:
    void deliver_now(const std::string* only_label, const std::string& event,
                     const std::string& payload_json);

    Deliver deliver_;
    // label -> event -> number of listen calls not yet undone
    std::map<std::string, std::map<std::string, int>> listeners_;
};

}  // namespace pondrik
