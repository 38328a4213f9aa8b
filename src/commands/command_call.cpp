#include "commands/command_call.h"

#include "json/parse.h"

namespace pondrik {

const json::Value* CommandCall::arguments() {
    if (!parsed_) {
        parsed_ = true;
        Result<json::Value> parsed = json::parse(invocation_.args_json);
        if (parsed && parsed->is_object()) {
            arguments_ = std::move(*parsed);
        }
    }
    return arguments_ ? &*arguments_ : nullptr;
}

void CommandCall::resolve(std::string json_result) {
    invocation_.responder->resolve(std::move(json_result));
}

void CommandCall::reject(std::string error_text) {
    invocation_.responder->reject(std::move(error_text));
}

void CommandCall::run(std::function<void()> task) {
    CommandWorkers* workers = app_.workers;
    if (workers == nullptr || lane_ == Lane::caller) {
        task();
        return;
    }
    (lane_ == Lane::language_model ? workers->language_model : workers->files)
        .post(std::move(task));
}

std::string missing_argument_error(std::string_view command, std::string_view key) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: command " + std::string(command) + " missing required key " + std::string(key);
}

std::string invalid_argument_error(std::string_view command, std::string_view key,
                                   std::string_view complaint) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(complaint);
}

std::string arguments_not_object_error(std::string_view command, std::string_view key) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: command " + std::string(command) + " expected a value for key " + std::string(key) +
           " but the call's arguments are no JSON object";
}

namespace params {

std::optional<CallingWindow> Window::obtain(CommandCall& call) const {
    Windows* windows = call.app().windows;
    if (windows == nullptr || !windows->exists(call.window_label())) {
        call.reject(window_not_found_error(call.window_label()));
        return std::nullopt;
    }
    return CallingWindow{call.window_label(), windows};
}

bool read_argument_value(CommandCall& call, std::string_view key, bool null_is_absent,
                         const json::Value*& value) {
    const json::Value* arguments = call.arguments();
    if (arguments == nullptr) {
        call.reject(arguments_not_object_error(call.command(), key));
        return false;
    }
    value = arguments->find(key);
    if (value != nullptr && null_is_absent && value->is_null()) {
        value = nullptr;
    }
    return true;
}

}  // namespace params

}  // namespace pondrik
