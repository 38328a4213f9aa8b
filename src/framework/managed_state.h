#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace pondrik {

// Managed state: one shared object per type, registered at start-up and looked up by commands and
// menu actions. Thread safety: every member may be called from any thread.
class ManagedState {
public:
    // Registers the object under its type. Returns false (and keeps the first) when that type is
    // already registered: each type is registered once.
    template <class T>
    bool manage(std::shared_ptr<T> object) {
        std::unique_lock lock(mutex_);
        return objects_.emplace(std::type_index(typeid(T)), std::move(object)).second;
    }

    // The object registered under T, or null.
    template <class T>
    std::shared_ptr<T> try_get() const {
        std::shared_lock lock(mutex_);
        auto it = objects_.find(std::type_index(typeid(T)));
        return it == objects_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }

    template <class T>
    bool contains() const {
        return try_get<T>() != nullptr;
    }

private:
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

// The key under which T is registered, as error texts name it ("pondrik::ConfigManager").
std::string state_key_name(const std::type_info& type);
template <class T>
std::string state_key() {
    return state_key_name(typeid(T));
}

// Rejection text for a command whose managed state is missing.
std::string state_not_managed_error(const std::string& key, const std::string& command);

}  // namespace pondrik
