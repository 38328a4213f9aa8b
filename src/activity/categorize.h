#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/animation_state.h"
#include "model/app_category.h"
#include "config/user_config.h"

// Turning one observation of the user's activity into a category and the pet's state. Every
// function here is pure and may be called from any thread at once.
namespace pondrik {

// A category id, custom ones first, as the categoriser sees it; an unknown id is Other.
AppCategory resolve_category(std::string_view id,
                             const std::vector<CustomCategory>& custom_categories);

// The user's app rules, the built-in application groups, then for a browser the user's site rules
// and the built-in site lists (on the address, then on the title); an unknown page is Browsing and
// an application that is no browser is Other.
AppCategory categorize_app(std::string_view bundle_id,
                           const std::optional<std::string>& window_title,
                           const std::optional<std::string>& browser_url, const UserConfig& config);

// Whether this much time without input puts the pet to sleep whatever is in front.
bool is_asleep(std::uint64_t idle_secs);

// Whether determine_state reads the window title and address of this application: only for a
// browser that neither an app rule nor a built-in group claims (and that is no screen lock).
bool state_reads_page(std::string_view bundle_id, const UserConfig& config);

// The pet's state for one observation; idle_secs is whole seconds since the last user input.
AnimationState determine_state(const std::optional<std::string>& bundle_id,
                               const std::optional<std::string>& window_title,
                               const std::optional<std::string>& browser_url, bool music,
                               std::uint64_t idle_secs, const UserConfig& config);

// determine_state for an application that state_reads_page accepts, awake: the state that its
// page alone gives. Spares callers that already know the application the work on its identifier.
AnimationState page_state(const std::optional<std::string>& window_title,
                          const std::optional<std::string>& browser_url, bool music,
                          const UserConfig& config);

// What a page's address alone says of its category, for callers that meet the same address on
// many records with other titles.
struct AddressVerdict {
    std::size_t site_rule =
        0;  // the first site rule the address holds; the number of rules if none
    std::optional<AppCategory> listed;  // the first built-in site list the address is on
};
AddressVerdict judge_address(const std::optional<std::string>& browser_url,
                             const UserConfig& config);

// page_state from the verdict on the page's address (judge_address with the same configuration).
AnimationState page_state(const AddressVerdict& address,
                          const std::optional<std::string>& window_title, bool music,
                          const UserConfig& config);

}  // namespace pondrik
