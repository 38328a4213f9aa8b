// goal_state.json: what its reader accepts writes back to the same state, and after every change
// a restarted manager reads the state held in memory.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "goals/goal_state.h"
#include "json/record.h"
#include "text/utf8.h"

using namespace pondrik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string text = input.ConsumeRandomLengthString(4096);
    Result<GoalMomentState> read = json::read_text<GoalMomentState>(text);
    if (read) {
        for (json::Style style : {json::Style::indented, json::Style::compact}) {
            const std::string written = json::to_text(*read, style);
            Result<GoalMomentState> again = json::read_text<GoalMomentState>(written);
            fuzz::check(static_cast<bool>(again) && *again == *read, "a written state reads back",
                        written);
        }
    }

    fuzz::RunFolder folder;
    std::ofstream(folder.path() / "goal_state.json", std::ios::binary) << text;
    GoalStateManager manager(folder.path());
    fuzz::check(manager.get() == (read ? *read : GoalMomentState{}),
                "the manager holds what the reader reads", text);
    // Texts reach the manager from the pages' JSON, so they are UTF-8.
    auto text_arg = [&input](std::size_t max) {
        std::string arg = input.ConsumeRandomLengthString(max);
        return is_valid_utf8(arg) ? arg : std::string("x");
    };
    while (input.remaining_bytes() > 0) {
        if (input.ConsumeBool()) {
            const std::string kind = input.PickValueInArray({"morning", "evening", "noon"});
            manager.mark(kind, text_arg(32));
        } else {
            std::string day = text_arg(32);
            const std::int64_t last = input.ConsumeIntegral<std::int64_t>();
            std::vector<std::string> kinds(input.ConsumeIntegralInRange<int>(0, 3));
            for (auto& kind : kinds) {
                kind = text_arg(16);
            }
            manager.set_nudge_state(std::move(day), last, std::move(kinds));
        }
        GoalStateManager restarted(folder.path());
        fuzz::check(restarted.get() == manager.get(), "a restart reads the state held before",
                    json::to_text(manager.get()));
    }
    return 0;
}
