// One day-file line: the quick reader and the general reader agree on every line the quick one
// takes, a record read is written back to a line that reads to the same record (by both readers),
// a line is written as the JSON writer writes it, and a day file's reader keeps exactly the lines
// that read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "json/writer.h"
#include "session_logger/session_logger.h"
#include "session_logger/session_record.h"

using namespace pondrik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    std::optional<SessionRecord> quick = SessionRecord::read_plain_line(line);
    Result<SessionRecord> general = SessionRecord::deserialize(line);
    if (quick) {
        fuzz::check(static_cast<bool>(general), "the general reader reads what the quick one reads",
                    line);
        fuzz::check(*quick == *general, "the two readers read the same record", line);
    }
    if (general) {
        const std::string written = general->serialize();
        json::Writer writer(json::Style::compact);
        general->write_json(writer);
        fuzz::check(written == writer.text(), "a line is the JSON writer's text", written);
        fuzz::check(written.find('\n') == std::string::npos, "a written record is one line",
                    written);
        Result<SessionRecord> again = SessionRecord::deserialize(written);
        fuzz::check(static_cast<bool>(again) && *again == *general, "a written record reads back",
                    written);
        std::optional<SessionRecord> quick_again = SessionRecord::read_plain_line(written);
        fuzz::check(!quick_again || *quick_again == *general,
                    "the quick reader reads a written record right", written);
        fuzz::check(again->serialize() == written, "writing is stable", written);
    }
    if (line.find('\n') == std::string_view::npos) {
        const std::string file = std::string(line) + "\n";
        const std::vector<SessionRecord> records = SessionLogger::parse_day_text(file);
        const bool kept = records.size() == 1;
        // A "\r" before the line feed is dropped by the file reader.
        const std::string_view bare =
            !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
        Result<SessionRecord> bare_read = SessionRecord::deserialize(bare);
        fuzz::check(kept == static_cast<bool>(bare_read),
                    "the day reader keeps the lines that read", line);
        fuzz::check(!kept || records[0] == *bare_read, "the day reader reads the same record",
                    line);
    }
    return 0;
}
