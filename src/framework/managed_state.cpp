#include "framework/managed_state.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace pondrik {

std::string state_key_name(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string state_not_managed_error(const std::string& key, const std::string& command) {
    return "state not managed for " + key + " on command " + command +
           ": it must be registered before the command is used";
}

}  // namespace pondrik
