#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "json/parse.h"
#include "json/value.h"
#include "json/writer.h"

namespace pondrik::testing {

// Runs pondrik-dispatch over request lines in a data directory of its own, in a fixed time zone
// and, when given, at a fixed starting time of the clock (faketime's "YYYY-MM-DD hh:mm:ss").
class Driver {
public:
    explicit Driver(std::string zone = "Europe/Berlin")
        : home_("dispatch"), zone_(std::move(zone)) {}

    void set_clock(std::string start) { clock_ = std::move(start); }
    // Adds NAME=VALUE to the driver's environment (values without quotes).
    void set_env(const std::string& name, const std::string& value) {
        env_ += " " + name + "='" + value + "'";
    }

    const std::filesystem::path& home() const { return home_.path(); }

    // Keeps the driver's standard error in a file of its own, for errors() to read.
    void capture_errors() { capture_errors_ = true; }
    std::string errors() const {
        std::ifstream file(home_.path() / "err.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::filesystem::path data_dir() const { return home_.path() / "com.brightfen.pondrik"; }
    std::filesystem::path sessions_dir() const { return data_dir() / "sessions"; }

    // The lines the driver wrote, in order.
    std::vector<std::string> run(const std::vector<std::string>& requests) {
        const auto in = home_.path() / "in.jsonl";
        const auto out = home_.path() / "out.jsonl";
        {
            std::ofstream file(in, std::ios::binary);
            for (const auto& line : requests) {
                file << line << '\n';
            }
        }
        // Without a display the permission checks answer the same everywhere.
        std::string command = "env -u DISPLAY XDG_DATA_HOME='" + home_.path().string() + "' TZ='" +
                              zone_ + "'" + env_;
        if (!clock_.empty()) {
            // A sanitizer runtime refuses to start behind a preloaded library unless told so.
            const char* asan = std::getenv("ASAN_OPTIONS");
            command += " ASAN_OPTIONS='" + std::string(asan ? asan : "") +
                       (asan && *asan ? ":" : "") + "verify_asan_link_order=0' faketime '" +
                       clock_ + "'";
        }
        command += " '" PONDRIK_DISPATCH_PATH "' < '" + in.string() + "' > '" + out.string() + "'";
        if (capture_errors_) {
            command += " 2> '" + (home_.path() / "err.txt").string() + "'";
        }
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<std::string> lines;
        std::ifstream file(out, std::ios::binary);
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // The one answer line of a single request, events left out.
    std::string answer(const std::string& request) {
        std::string found;
        for (const auto& line : run({request})) {
            if (line.rfind("{\"event\":", 0) != 0) {
                found = line;
            }
        }
        return found;
    }

    // The day file's lines of `date`.
    std::vector<std::string> day_lines(const std::string& date) const {
        std::vector<std::string> lines;
        std::ifstream file(sessions_dir() / (date + ".jsonl"), std::ios::binary);
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Every day file's lines, for tests that do not fix the clock.
    std::vector<std::string> all_day_lines() const {
        std::vector<std::string> lines;
        if (!std::filesystem::exists(sessions_dir())) {
            return lines;
        }
        for (const auto& entry : std::filesystem::directory_iterator(sessions_dir())) {
            std::ifstream file(entry.path(), std::ios::binary);
            for (std::string line; std::getline(file, line);) {
                lines.push_back(line);
            }
        }
        return lines;
    }

private:
    TempDir home_;
    std::string zone_;
    std::string clock_;
    std::string env_;
    bool capture_errors_ = false;
};

// A record line with its "ts" member dropped, for comparing what does not depend on the clock.
inline std::string without_ts(const std::string& line) {
    auto parsed = json::parse(line);
    if (!parsed || !parsed->is_object()) {
        return "unparsable: " + line;
    }
    json::Value kept = json::Value::object();
    for (const auto& member : parsed->members()) {
        if (member.key != "ts") {
            kept.add(member.key, member.value);
        }
    }
    return json::write(kept);
}

}  // namespace pondrik::testing
