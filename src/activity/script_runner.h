#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "activity/sources.h"

namespace pondrik {

// Runs browser scripts through a scripting tool started as a child process: the tool gets "-e"
// and the script, its standard output is collected, its standard error discarded and its
// standard input inherited. A child still running after the time limit is killed, reported on
// standard error and gives no answer; so does a child that cannot start or exits non-zero.
// Linux has no browser scripting tool, so the program configures none; tests use stubs.
class ChildScriptRunner : public BrowserAddressRunner {
public:
    explicit ChildScriptRunner(std::string program,
                               std::chrono::milliseconds limit = std::chrono::seconds(3),
                               std::chrono::milliseconds poll = std::chrono::milliseconds(50));

    // Blocks the calling thread for at most about the time limit. Thread-safe.
    std::optional<std::string> run_script(const std::string& script);
    std::optional<std::string> run_query(const BrowserQuery& query) override {
        return run_script(query.script);
    }

private:
    std::string program_;
    std::chrono::milliseconds limit_;
    std::chrono::milliseconds poll_;
};

}  // namespace pondrik
