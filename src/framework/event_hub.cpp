#include "framework/event_hub.h"

#include <vector>

#include "framework/main_thread.h"

namespace pondrik {

EventHub::EventHub(Deliver deliver) : deliver_(std::move(deliver)) {}

void EventHub::listen(const std::string& label, const std::string& event) {
    ++listeners_[label][event];
}

void EventHub::unlisten(const std::string& label, const std::string& event) {
    auto window = listeners_.find(label);
    if (window == listeners_.end()) {
        return;
    }
    auto it = window->second.find(event);
    if (it != window->second.end() && --it->second <= 0) {
        window->second.erase(it);
    }
}

void EventHub::forget_window(const std::string& label) {
    listeners_.erase(label);
}

bool EventHub::listens(const std::string& label, const std::string& event) const {
    auto window = listeners_.find(label);
    return window != listeners_.end() && window->second.contains(event);
}

void EventHub::emit(std::string_view event, std::string payload_json) {
    MainThread::post([this, event = std::string(event), payload = std::move(payload_json)] {
        deliver_now(nullptr, event, payload);
    });
}

void EventHub::emit_to(std::string_view label, std::string_view event, std::string payload_json) {
    MainThread::post([this, label = std::string(label), event = std::string(event),
                      payload = std::move(payload_json)] { deliver_now(&label, event, payload); });
}

void EventHub::deliver_now(const std::string* only_label, const std::string& event,
                           const std::string& payload_json) {
    // Collect first: a page's handler may open or close windows while we deliver.
    std::vector<std::string> targets;
    for (const auto& [label, events] : listeners_) {
        if ((!only_label || label == *only_label) && events.contains(event)) {
            targets.push_back(label);
        }
    }
    for (const auto& label : targets) {
        deliver_(label, event, payload_json);
    }
}

}  // namespace pondrik
