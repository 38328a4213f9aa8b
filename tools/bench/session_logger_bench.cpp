// Measures the day log: appends per second, and the time to read back and parse a day file of
// 50,000 records, beside the time the JSON library's own lexer needs for the same lines (the floor
// of any reader built on it; useful when the machine is busy). Usage: bench_session_logger
// [records]  (default 50000). Works in a temporary folder that it removes afterwards.

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "session_logger/session_logger.h"
#include "time/local_time.h"
#include "time/rfc3339.h"

namespace {

using pondrik::AnimationState;
using pondrik::SessionRecord;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A realistic mix: mostly activity samples, with a pomodoro cycle now and then.
SessionRecord record_at(int i) {
    const std::string ts = pondrik::now_rfc3339_local();
    switch (i % 50) {
        case 10:
            return SessionRecord{SessionRecord::Pomodoro{
                ts, "2025-03-14T08:35:00.000Z", 1500, AnimationState::Coding,
                static_cast<std::uint32_t>(i / 50), std::string("normal")}};
        case 11:
            return SessionRecord{SessionRecord::BreakStart{ts, static_cast<std::uint32_t>(i / 50),
                                                           AnimationState::Coding}};
        case 20:
            return SessionRecord{SessionRecord::Intent{ts, 3, 600, "Finish the weekly report",
                                                       AnimationState::Writing,
                                                       pondrik::IntentKind::Typed}};
        default:
            return SessionRecord{SessionRecord::Activity{
                ts, i % 3 == 0 ? AnimationState::Browsing : AnimationState::Coding,
                i % 3 == 0 ? "com.google.chrome" : "com.microsoft.vscode",
                "session_logger.cpp — pondrik — Visual Studio Code",
                i % 3 == 0 ? std::optional<std::string>(
                                 "https://docs.example.com/reference/page?id=" + std::to_string(i))
                           : std::nullopt,
                i % 7 == 0, false}};
    }
}

// Accepts every event: what the library's lexer costs alone.
struct NullSax : nlohmann::json_sax<nlohmann::json> {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

double lexer_floor_ms(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    std::string text(std::filesystem::file_size(file), '\0');
    const std::size_t got = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    text.resize(got);
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const auto t = Clock::now();
        std::string_view rest = text;
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            NullSax sax;
            nlohmann::json::sax_parse(line.begin(), line.end(), &sax);
        }
        best = std::min(best, ms_since(t));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int records = argc > 1 ? std::atoi(argv[1]) : 50000;
    const auto root = std::filesystem::temp_directory_path() /
                      ("pondrik-bench-session-logger-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);

    {
        pondrik::SessionLogger logger(root);
        const auto start = Clock::now();
        for (int i = 0; i < records; ++i) {
            logger.append(record_at(i));
        }
        const double append_ms = ms_since(start);
        std::printf("appends: %d records in %.1f ms, %.0f appends/s\n", records, append_ms,
                    records / (append_ms / 1000.0));
        const auto bytes = std::filesystem::file_size(logger.today_file());

        const std::string today = pondrik::today_local_date();
        double best = 1e300;
        std::size_t read = 0;
        for (int run = 0; run < 5; ++run) {
            const auto t = Clock::now();
            read = logger.read_records_for_date(today).size();
            best = std::min(best, ms_since(t));
        }
        std::printf("read back: %zu records (%.1f MB) in %.1f ms (best of 5; target < 100 ms)\n",
                    read, bytes / 1e6, best);

        std::printf("JSON library lexer alone over the same lines: %.1f ms (best of 5)\n",
                    lexer_floor_ms(logger.today_file()));

        const auto t = Clock::now();
        const auto pomodoros = logger.count_todays_pomodoros();
        std::printf("count pomodoros: %u in %.1f ms\n", pomodoros, ms_since(t));
    }
    std::filesystem::remove_all(root);
    return 0;
}
