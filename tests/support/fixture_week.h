#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "time/local_time.h"

namespace pondrik::testing {

// The fixture week's last date: its day files are copied as if it were today.
inline constexpr const char* kFixtureToday = "2026-03-08";

// Copies the fixture data folder's day files into `data_dir`/sessions, moved in time so that the
// fixture's last date becomes today's local date: each file is renamed and the dates inside its
// records' timestamps follow (the times of day and offsets stay).
inline void copy_fixture_week(const std::filesystem::path& data_dir) {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(PONDRIK_FIXTURES_DIR) / "analytics/data/sessions";
    fs::create_directories(data_dir / "sessions");
    const CivilDate fixture_today = *parse_date(kFixtureToday);
    const CivilDate today = *parse_date(today_local_date());
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const CivilDate day = *parse_date(entry.path().stem().string());
        const auto back = days_since_epoch(fixture_today) - days_since_epoch(day);
        const std::string from_date = format_date(day);
        const std::string to_date = format_date(add_days(today, -static_cast<int>(back)));
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t at = text.find(from_date); at != std::string::npos;
             at = text.find(from_date, at + to_date.size())) {
            text.replace(at, from_date.size(), to_date);
        }
        std::ofstream(data_dir / "sessions" / (to_date + ".jsonl"), std::ios::binary) << text;
    }
}

}  // namespace pondrik::testing
