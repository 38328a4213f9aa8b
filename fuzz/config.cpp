// config.json: whatever the reader accepts is written back and read again to the same
// configuration in both written forms and through the argument reader, and the configuration a
// manager holds is the one a restarted manager reads from the file it saved.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "config/config_manager.h"
#include "config/user_config.h"
#include "fuzz_support.h"
#include "json/parse.h"

using namespace pondrik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Result<UserConfig> read = read_user_config_text(text);
    if (read) {
        for (json::Style style : {json::Style::indented, json::Style::compact}) {
            const std::string written = write_user_config(*read, style);
            Result<UserConfig> again = read_user_config_text(written);
            fuzz::check(static_cast<bool>(again), "written configuration reads", written);
            fuzz::check(*again == *read, "configuration survives writing", written);
            fuzz::check(write_user_config(*again, style) == written, "writing is stable", written);
            Result<json::Value> value = json::parse(written);
            fuzz::check(static_cast<bool>(value), "written configuration parses", written);
            Result<UserConfig> as_argument = read_user_config_value(*value);
            fuzz::check(static_cast<bool>(as_argument) && *as_argument == *read,
                        "argument reader agrees with the file reader", written);
        }
    }

    fuzz::RunFolder folder;
    std::ofstream(folder.path() / "config.json", std::ios::binary) << text;
    ConfigManager manager(folder.path());
    const UserConfig held = manager.get();
    if (read) {
        UserConfig migrated = *read;
        migrate_legacy_switch_limit(migrated);
        fuzz::check(held == migrated, "the manager holds what the reader reads");
    } else {
        fuzz::check(held == UserConfig::defaults(), "an unreadable file gives the defaults");
    }
    fuzz::check(manager.update(held).ok(), "the configuration held is saved");
    ConfigManager restarted(folder.path());
    fuzz::check(restarted.get() == held, "a restart reads the configuration held before",
                write_user_config(held, json::Style::indented));
    return 0;
}
