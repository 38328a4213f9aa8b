#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/windows.h"

namespace pondrik {

// Ending and restarting the program. Callable from any thread.
class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // Quits the main loop and ends the process with `code`. Does not return.
    [[noreturn]] virtual void exit(int code) = 0;
    // Starts the program again (our own executable, same arguments, no shell), then exits with 0.
    // When the new process cannot be started it returns the error and this process keeps running.
    virtual ErrorText relaunch() = 0;
};

// Starts argv[0] (searched in PATH when it has no "/") with argv, without a shell, detached: the
// child is reaped by itself and inherits no descriptor but the standard three. It inherits this
// process's environment with `environment`'s variables set on top (the process's own stays as it
// is: other threads may read it).
ErrorText spawn_detached(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& environment = {});

// Starts a program that opens something for the user (xdg-open, and the browser or file manager
// it starts in turn) like spawn_detached, with its standard output and error on /dev/null: what
// those programs log is not ours. `done`, when given, runs on the main loop once the program has
// ended, with whether it ended with status 0. Main thread only when `done` is given.
ErrorText open_detached(const std::vector<std::string>& argv,
                        std::function<void(bool succeeded)> done = {});

// Our own executable (/proc/self/exe resolved) followed by our arguments, from /proc/self/cmdline.
std::vector<std::string> own_command_line();

}  // namespace pondrik
