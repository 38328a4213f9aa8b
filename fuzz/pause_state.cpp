// pause_state.json: what its reader accepts writes back to the same record, and after every
// change of the pause a restarted manager reads the deadline held in memory.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "json/record.h"
#include "pause_state/pause_state.h"

using namespace pondrik;

namespace {

void check_restart(const PauseStateManager& manager, const fuzz::RunFolder& folder) {
    PauseStateManager restarted(folder.path());
    fuzz::check(restarted.paused_until.load() == manager.paused_until.load(),
                "a restart reads the deadline held before",
                std::to_string(manager.paused_until.load()) + " read back as " +
                    std::to_string(restarted.paused_until.load()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string text = input.ConsumeRandomLengthString(4096);
    Result<PersistedPause> read = json::read_text<PersistedPause>(text);
    if (read) {
        const std::string written = read->to_text();
        Result<PersistedPause> again = json::read_text<PersistedPause>(written);
        fuzz::check(static_cast<bool>(again) && *again == *read, "a written pause reads back",
                    written);
    }

    fuzz::RunFolder folder;
    std::ofstream(folder.path() / "pause_state.json", std::ios::binary) << text;
    PauseStateManager manager(folder.path());
    if (!read) {
        fuzz::check(manager.paused_until.load() == 0, "an unreadable file means not paused");
    }
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 3)) {
            case 0:
                manager.pause(input.ConsumeIntegral<std::int64_t>());
                break;
            case 1:
                manager.pause(kPausedUntilResumed);
                break;
            case 2:
                manager.resume();
                break;
            case 3:
                manager.end_if_expired(input.ConsumeIntegral<std::int64_t>());
                break;
        }
        check_restart(manager, folder);
    }
    return 0;
}
