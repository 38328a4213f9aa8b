#pragma once

#include <string_view>
#include <vector>

#include "framework/app_handle.h"
#include "framework/invocation.h"

namespace pondrik {

// The pages' command handler. When the call's name is exactly (byte for byte) one of the
// commands, obtains the command's parameters in order and runs it, answering the call with its
// result or error text; returns true. Any other name leaves the call unanswered and returns false,
// for the framework to reject. A parameter that cannot be had (managed state not registered,
// argument missing or unreadable, no calling window) rejects the call before the command runs.
// Slow commands (language model, analytics, the share writer) run on `app.workers`' lanes and
// answer later through the call's responder; without workers every command runs to completion
// before this returns. Holds no state; main thread.
bool dispatch_command(AppHandle& app, Invocation& invocation);

// The commands' names, in the order of the table.
std::vector<std::string_view> command_names();

}  // namespace pondrik
