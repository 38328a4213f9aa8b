#include "activity/categorize.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "activity/builtin_tables.h"
#include "activity/substring_matcher.h"
#include "text/lower.h"

namespace pondrik {
namespace {

constexpr std::uint64_t kSleepAfterIdleSecs = 300;

AppCategory from_rule_category(RuleCategory category) {
    switch (category) {
        case RuleCategory::coding:
            return AppCategory::Coding;
        case RuleCategory::writing:
            return AppCategory::Writing;
        case RuleCategory::reading:
            return AppCategory::Reading;
        case RuleCategory::work_chat:
            return AppCategory::WorkChat;
        case RuleCategory::personal_chat:
            return AppCategory::PersonalChat;
        case RuleCategory::video_conference:
            return AppCategory::VideoConference;
        case RuleCategory::browsing:
            return AppCategory::Browsing;
        case RuleCategory::social:
            return AppCategory::Social;
        case RuleCategory::entertainment:
            return AppCategory::Entertainment;
        case RuleCategory::email:
            return AppCategory::Email;
        case RuleCategory::ignore:
            return AppCategory::Other;
    }
    return AppCategory::Other;
}

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

bool is_one_of(std::string_view text, std::span<const std::string_view> whole_ids) {
    return std::find(whole_ids.begin(), whole_ids.end(), text) != whole_ids.end();
}

// Screen lockers and greeters, which stand where the login window does: the user is away.
// Compared with the whole lower-cased identifier, as the login window is.
constexpr std::array<std::string_view, 8> kLoginWindows = {
    "com.apple.loginwindow",
    "i3lock",               // i3lock
    "slock",                // slock
    "xsecurelock",          // XSecureLock
    "light-locker",         // Light Locker
    "xlock",                // xlock
    "xtrlock",              // xtrlock
    "lightdm-gtk-greeter",  // LightDM's greeter
};

// The built-in groups and lists, lower-cased and compiled once: every sample and every stored
// record goes through them, so each text is scanned once rather than once per entry. A match is
// known only by its category, which is why no two groups of one table may share a category.
class BuiltinMatcher {
public:
    explicit BuiltinMatcher(std::span<const BuiltinGroup> groups)
        : groups_(groups), matcher_(patterns(groups)) {}

    // The category of the first group, in `order`, with an entry that `text` contains or a
    // whole id that it is.
    std::optional<AppCategory> first_in(std::string_view text,
                                        std::span<const BuiltinGroup> order) const {
        const std::uint32_t found = matcher_.groups_in(text);
        for (const BuiltinGroup& group : order) {
            if ((found & bit(group.category)) || is_one_of(text, group.whole_ids)) {
                return group.category;
            }
        }
        return std::nullopt;
    }
    std::optional<AppCategory> first_in(std::string_view text) const {
        return first_in(text, groups_);
    }

private:
    static std::uint32_t bit(AppCategory category) {
        return std::uint32_t{1} << static_cast<int>(category);
    }
    static std::vector<std::pair<std::string, int>> patterns(std::span<const BuiltinGroup> groups) {
        std::vector<std::pair<std::string, int>> out;
        for (const BuiltinGroup& group : groups) {
            for (std::string_view entry : group.entries) {
                out.emplace_back(to_lower(entry), static_cast<int>(group.category));
            }
        }
        return out;
    }

    std::span<const BuiltinGroup> groups_;
    SubstringMatcher matcher_;
};

const BuiltinMatcher& app_groups() {
    static const BuiltinMatcher matcher(builtin_app_groups());
    return matcher;
}

const BuiltinMatcher& site_lists() {
    static const BuiltinMatcher matcher(builtin_site_lists_for_address());
    return matcher;
}

bool is_browser(std::string_view bundle, const UserConfig& config) {
    for (const std::string& entry : config.browsers) {
        if (contains(bundle, to_lower(entry))) {
            return true;
        }
    }
    for (std::string_view entry : builtin_browsers()) {
        if (contains(bundle, entry)) {
            return true;
        }
    }
    return is_one_of(bundle, builtin_browser_whole_ids());
}

std::optional<std::string> lowered_optional(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return to_lower(*text);
}

}  // namespace

AppCategory resolve_category(std::string_view id,
                             const std::vector<CustomCategory>& custom_categories) {
    for (const CustomCategory& custom : custom_categories) {
        if (custom.id == id) {
            return from_rule_category(custom.base);
        }
    }
    if (std::optional<RuleCategory> category = RuleCategory::from_id(id)) {
        return from_rule_category(*category);
    }
    return AppCategory::Other;
}

namespace {

// The category of an application that its identifier (lower-cased) decides alone: an app rule,
// a built-in group, or no browser; none for a browser, whose page decides.
std::optional<AppCategory> category_of_app(const std::string& bundle, const UserConfig& config) {
    for (const AppRule& rule : config.app_rules) {
        if (contains(bundle, to_lower(rule.pattern))) {
            return resolve_category(rule.category, config.custom_categories);
        }
    }
    if (std::optional<AppCategory> group = app_groups().first_in(bundle)) {
        return *group;
    }
    if (!is_browser(bundle, config)) {
        return AppCategory::Other;
    }
    return std::nullopt;
}

bool is_screen_lock(const std::string& bundle) {
    return is_one_of(bundle, kLoginWindows) || contains(bundle, "screensaver");
}

// The category of a browser's page: the first of the user's site rules that its address or its
// title holds, then the built-in site lists on the address, then on the title.
AppCategory categorize_page(const AddressVerdict& address,
                            const std::optional<std::string>& window_title,
                            const UserConfig& config) {
    const std::optional<std::string> title = lowered_optional(window_title);
    const std::size_t rules = std::min(address.site_rule, config.site_rules.size());
    for (std::size_t i = 0; i < rules && title; ++i) {
        if (contains(*title, to_lower(config.site_rules[i].pattern))) {
            return resolve_category(config.site_rules[i].category, config.custom_categories);
        }
    }
    if (rules < config.site_rules.size()) {
        return resolve_category(config.site_rules[rules].category, config.custom_categories);
    }
    if (address.listed) {
        return *address.listed;
    }
    if (title) {
        if (std::optional<AppCategory> list =
                site_lists().first_in(*title, builtin_site_lists_for_title())) {
            return *list;
        }
    }
    return AppCategory::Browsing;
}

AppCategory categorize_page(const std::optional<std::string>& window_title,
                            const std::optional<std::string>& browser_url,
                            const UserConfig& config) {
    return categorize_page(judge_address(browser_url, config), window_title, config);
}

// The categoriser proper, on a bundle identifier that is already lower-cased.
AppCategory categorize_lowered(const std::string& bundle,
                               const std::optional<std::string>& window_title,
                               const std::optional<std::string>& browser_url,
                               const UserConfig& config) {
    if (std::optional<AppCategory> app = category_of_app(bundle, config)) {
        return *app;
    }
    return categorize_page(window_title, browser_url, config);
}

AnimationState state_of(AppCategory category, bool music) {
    switch (category) {
        case AppCategory::Coding:
            return music ? AnimationState::CodingMusic : AnimationState::Coding;
        case AppCategory::Browsing:
            return AnimationState::Browsing;
        case AppCategory::Writing:
            return music ? AnimationState::WritingMusic : AnimationState::Writing;
        case AppCategory::Reading:
            return music ? AnimationState::ReadingMusic : AnimationState::Reading;
        case AppCategory::WorkChat:
            return AnimationState::WorkChat;
        case AppCategory::PersonalChat:
            return AnimationState::Chatting;
        case AppCategory::VideoConference:
            return AnimationState::VideoCall;
        case AppCategory::Social:
            return AnimationState::Social;
        case AppCategory::Entertainment:
            return AnimationState::Entertainment;
        case AppCategory::Email:
            return AnimationState::Email;
        case AppCategory::Other:
            break;
    }
    return music ? AnimationState::IdleMusic : AnimationState::Idle;
}

}  // namespace

AppCategory categorize_app(std::string_view bundle_id,
                           const std::optional<std::string>& window_title,
                           const std::optional<std::string>& browser_url,
                           const UserConfig& config) {
    return categorize_lowered(to_lower(bundle_id), window_title, browser_url, config);
}

bool is_asleep(std::uint64_t idle_secs) {
    return idle_secs >= kSleepAfterIdleSecs;
}

bool state_reads_page(std::string_view bundle_id, const UserConfig& config) {
    const std::string bundle = to_lower(bundle_id);
    return !is_screen_lock(bundle) && !category_of_app(bundle, config);
}

AnimationState determine_state(const std::optional<std::string>& bundle_id,
                               const std::optional<std::string>& window_title,
                               const std::optional<std::string>& browser_url, bool music,
                               std::uint64_t idle_secs, const UserConfig& config) {
    if (is_asleep(idle_secs)) {
        return AnimationState::Sleeping;
    }
    if (!bundle_id) {
        return music ? AnimationState::IdleMusic : AnimationState::Idle;
    }
    const std::string bundle = to_lower(*bundle_id);
    if (is_screen_lock(bundle)) {
        return AnimationState::Sleeping;
    }
    return state_of(categorize_lowered(bundle, window_title, browser_url, config), music);
}

AddressVerdict judge_address(const std::optional<std::string>& browser_url,
                             const UserConfig& config) {
    AddressVerdict verdict;
    verdict.site_rule = config.site_rules.size();
    if (!browser_url) {
        return verdict;
    }
    const std::string url = to_lower(*browser_url);
    for (std::size_t i = 0; i < config.site_rules.size(); ++i) {
        if (contains(url, to_lower(config.site_rules[i].pattern))) {
            verdict.site_rule = i;
            break;
        }
    }
    verdict.listed = site_lists().first_in(url);
    return verdict;
}

AnimationState page_state(const std::optional<std::string>& window_title,
                          const std::optional<std::string>& browser_url, bool music,
                          const UserConfig& config) {
    return page_state(judge_address(browser_url, config), window_title, music, config);
}

AnimationState page_state(const AddressVerdict& address,
                          const std::optional<std::string>& window_title, bool music,
                          const UserConfig& config) {
    return state_of(categorize_page(address, window_title, config), music);
}

}  // namespace pondrik
