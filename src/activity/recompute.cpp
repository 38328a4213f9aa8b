#include "activity/recompute.h"

#include "activity/categorize.h"
#include "activity/frontmost.h"

namespace pondrik {

bool is_rederivable(const SessionRecord::Activity& activity) {
    if (activity.redacted || activity.state == AnimationState::Sleeping) {
        return false;
    }
    return !(activity.browser_url && is_new_tab_url(*activity.browser_url));
}

AnimationState rederived_state(const SessionRecord::Activity& activity, const UserConfig& config) {
    // An idle time of 0: a stored record never turns into "sleeping" through re-derivation.
    return determine_state(activity.bundle_id, activity.window_title, activity.browser_url,
                           activity.music, 0, config);
}

SessionRecord recompute_record(SessionRecord record, const UserConfig& config) {
    auto* activity = record.get_if<SessionRecord::Activity>();
    if (activity != nullptr && is_rederivable(*activity)) {
        activity->state = rederived_state(*activity, config);
    }
    return record;
}

AddressVerdict StateRederiver::address_verdict(const std::optional<std::string>& url) {
    if (!url) {
        return judge_address(url, config_);
    }
    auto it = addresses_.find(*url);
    if (it == addresses_.end()) {
        it = addresses_.emplace(*url, judge_address(url, config_)).first;
    }
    return it->second;
}

void StateRederiver::recompute(SessionRecord& record) {
    auto* activity = record.get_if<SessionRecord::Activity>();
    if (activity == nullptr || activity->redacted || activity->state == AnimationState::Sleeping) {
        return;
    }
    // The key holds all that the rest of is_rederivable and rederived_state read. Absent and
    // empty texts must not meet in one key: each part is tagged by its presence and its length.
    key_.clear();
    bool page = true;
    bool app_reads_page = false;
    if (activity->bundle_id) {
        auto app = reads_page_.find(*activity->bundle_id);
        if (app == reads_page_.end()) {
            app =
                reads_page_
                    .emplace(*activity->bundle_id, state_reads_page(*activity->bundle_id, config_))
                    .first;
        }
        page = app->second;
        app_reads_page = app->second;
    }
    // A new-tab page keeps its stored state whatever the application: its address is always
    // part of the sample.
    if (!page && activity->browser_url && is_new_tab_url(*activity->browser_url)) {
        page = true;
    }
    key_.push_back(page ? 'P' : 'A');
    for (const std::optional<std::string>* part :
         {&activity->bundle_id, &activity->window_title, &activity->browser_url}) {
        if (!page && part != &activity->bundle_id) {
            continue;
        }
        if (*part) {
            const std::uint32_t size = static_cast<std::uint32_t>((*part)->size());
            key_.append(reinterpret_cast<const char*>(&size), sizeof size).append(**part);
        } else {
            key_.push_back('-');
        }
    }
    key_.push_back(activity->music ? 'M' : 'q');
    auto it = states_.find(key_);
    if (it == states_.end()) {
        std::optional<AnimationState> state;
        if (is_rederivable(*activity)) {
            // What the application is has been settled above; only its page is left to read.
            state = app_reads_page ? page_state(address_verdict(activity->browser_url),
                                                activity->window_title, activity->music, config_)
                                   : rederived_state(*activity, config_);
        }
        it = states_.emplace(key_, state).first;
    }
    if (it->second) {
        activity->state = *it->second;
    }
}

std::vector<SessionRecord> records_of_date(const SessionLogger& logger, const UserConfig& config,
                                           std::string_view date) {
    std::vector<SessionRecord> records = logger.read_records_for_date(date);
    StateRederiver rederiver(config);
    for (SessionRecord& record : records) {
        rederiver.recompute(record);
    }
    return records;
}

}  // namespace pondrik
