#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "activity/categorize.h"
#include "config/user_config.h"
#include "model/animation_state.h"
#include "session_logger/session_logger.h"
#include "session_logger/session_record.h"

namespace pondrik {

// A stored record with its state derived anew from the user's current rules, so that a site rule
// added today re-colours last week. Records that are not activity, redacted records, "sleeping"
// and new-tab pages keep the state the monitor wrote. Pure; any thread.
SessionRecord recompute_record(SessionRecord record, const UserConfig& config);

// Whether recompute_record derives this activity record's state anew.
bool is_rederivable(const SessionRecord::Activity& activity);

// The state recompute_record gives a rederivable activity record.
AnimationState rederived_state(const SessionRecord::Activity& activity, const UserConfig& config);

// recompute_record for the records of one day. A day repeats the same sample (application, title,
// address, music) many times, so each one's state is derived only once. Holds a reference to
// `config`, which must outlive it.
class StateRederiver {
public:
    explicit StateRederiver(const UserConfig& config) : config_(config) {}

    // What recompute_record does, in place.
    void recompute(SessionRecord& record);

private:
    AddressVerdict address_verdict(const std::optional<std::string>& url);

    const UserConfig& config_;
    std::string key_;  // kept between calls so that a lookup allocates nothing
    // The state a sample is given, or none when it keeps the stored one (a new-tab page).
    std::unordered_map<std::string, std::optional<AnimationState>> states_;
    // Whether an application's state depends on its page (see state_reads_page): for the others
    // the title and address are left out of the sample, which then repeats far more often.
    std::unordered_map<std::string, bool> reads_page_;
    // A page's address repeats under many titles; what it says of the page is judged once.
    std::unordered_map<std::string, AddressVerdict> addresses_;
};

// Every readable record of `date` in file order, activity states derived by `config`'s rules;
// empty for a date that is not ten digits and dashes, or a day without a file.
std::vector<SessionRecord> records_of_date(const SessionLogger& logger, const UserConfig& config,
                                           std::string_view date);

}  // namespace pondrik
