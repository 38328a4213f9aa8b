#include "framework/invocation.h"

#include <utility>

namespace pondrik {

CommandResponder::CommandResponder(std::string command, Reply reply)
    : command_(std::move(command)), reply_(std::move(reply)) {}

CommandResponder::~CommandResponder() {
    if (!answered()) {
        answer(false, command_not_answered_error(command_));
    }
}

void CommandResponder::resolve(std::string json_result) {
    answer(true, std::move(json_result));
}

void CommandResponder::reject(std::string error_text) {
    answer(false, std::move(error_text));
}

bool CommandResponder::answered() const {
    std::lock_guard lock(mutex_);
    return !reply_;
}

void CommandResponder::answer(bool ok, std::string text) {
    Reply reply;
    {
        std::lock_guard lock(mutex_);
        reply = std::exchange(reply_, nullptr);
    }
    if (reply) {
        reply(ok, std::move(text));
    }
}

std::string command_not_found_error(const std::string& command) {
    return "command " + command + " not found";
}

std::string command_not_answered_error(const std::string& command) {
    return "command " + command + " was not answered";
}

}  // namespace pondrik
