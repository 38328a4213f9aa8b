#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/rule_category.h"
#include "json/record.h"
#include "result.h"

namespace pondrik {

// Default values; each call returns a fresh value.
std::vector<std::string> default_browsers();
std::string default_focus_mode();
std::vector<std::string> default_flow_categories();
std::vector<std::string> default_tired_categories();
std::string default_work_profile();
std::vector<std::string> default_distracting_categories();

// A category id is either a RuleCategory id or the id of a CustomCategory. Ids, patterns and
// labels are stored exactly as received and resolved only when used.
struct AppRule {
    std::string pattern;
    std::string category;
    bool operator==(const AppRule&) const = default;
};

struct SiteRule {
    std::string pattern;
    std::string category;
    bool operator==(const SiteRule&) const = default;
};

struct CustomCategory {
    std::string id;
    std::string label;
    RuleCategory base;  // the built-in category whose behaviour this one takes
    bool operator==(const CustomCategory&) const = default;
};

struct AwarenessTarget {
    std::string pattern;
    std::uint64_t threshold_secs = 1800;
    std::optional<std::string> label;
    bool operator==(const AwarenessTarget&) const = default;
};

struct FocusGoal {
    bool enabled = false;
    std::optional<std::uint64_t> focus_target_secs;
    std::optional<std::uint64_t> max_switches_per_hr;
    // Legacy switch limit: ConfigManager turns it into max_switches_per_hr on load.
    std::optional<std::uint64_t> max_switches;
    std::optional<std::uint64_t> max_distracting_secs;
    std::vector<std::string> distracting_categories = default_distracting_categories();
    bool operator==(const FocusGoal&) const = default;
};

// Everything the user can configure. A default-constructed value is the configuration of a new
// installation (every member at its value for an absent key).
struct UserConfig {
    std::vector<AppRule> app_rules;
    std::vector<SiteRule> site_rules;
    std::vector<std::string> browsers = default_browsers();
    std::string focus_mode = default_focus_mode();
    std::optional<std::string> overuse_target;
    std::vector<std::string> flow_categories = default_flow_categories();
    std::vector<std::string> tired_categories = default_tired_categories();
    std::string work_profile = default_work_profile();
    std::vector<AwarenessTarget> awareness_targets;
    std::vector<CustomCategory> custom_categories;
    bool llm_enabled = true;
    std::optional<FocusGoal> goal;

    static UserConfig defaults() { return UserConfig{}; }
    bool operator==(const UserConfig&) const = default;
};

// Text form (config.json): document order, a known key twice refused, errors with line and column.
Result<UserConfig> read_user_config_text(std::string_view text);
// Value form (the "newConfig" argument of set_config): keys in ascending byte order.
Result<UserConfig> read_user_config_value(const json::Value& value);
// Indented for config.json, compact for command results.
std::string write_user_config(const UserConfig& config, json::Style style);

namespace json {

template <>
struct Record<AppRule> {
    static constexpr std::string_view name = "AppRule";
    static constexpr auto fields =
        std::make_tuple(field("pattern", &AppRule::pattern, kRequired),
                        field("category", &AppRule::category, kRequired));
};

template <>
struct Record<SiteRule> {
    static constexpr std::string_view name = "SiteRule";
    static constexpr auto fields =
        std::make_tuple(field("pattern", &SiteRule::pattern, kRequired),
                        field("category", &SiteRule::category, kRequired));
};

template <>
struct Record<CustomCategory> {
    static constexpr std::string_view name = "CustomCategory";
    static constexpr auto fields =
        std::make_tuple(field("id", &CustomCategory::id, kRequired),
                        field("label", &CustomCategory::label, kRequired),
                        field("base", &CustomCategory::base, kRequired));
};

template <>
struct Record<AwarenessTarget> {
    static constexpr std::string_view name = "AwarenessTarget";
    static constexpr auto fields =
        std::make_tuple(field("pattern", &AwarenessTarget::pattern, kRequired),
                        field("threshold_secs", &AwarenessTarget::threshold_secs),
                        field("label", &AwarenessTarget::label));
};

template <>
struct Record<FocusGoal> {
    static constexpr std::string_view name = "FocusGoal";
    static constexpr auto fields =
        std::make_tuple(field("enabled", &FocusGoal::enabled),
                        field("focus_target_secs", &FocusGoal::focus_target_secs),
                        field("max_switches_per_hr", &FocusGoal::max_switches_per_hr),
                        field("max_switches", &FocusGoal::max_switches),
                        field("max_distracting_secs", &FocusGoal::max_distracting_secs),
                        field("distracting_categories", &FocusGoal::distracting_categories));
};

template <>
struct Record<UserConfig> {
    static constexpr std::string_view name = "UserConfig";
    static constexpr auto fields = std::make_tuple(
        field("app_rules", &UserConfig::app_rules), field("site_rules", &UserConfig::site_rules),
        field("browsers", &UserConfig::browsers), field("focus_mode", &UserConfig::focus_mode),
        field("overuse_target", &UserConfig::overuse_target),
        field("flow_categories", &UserConfig::flow_categories),
        field("tired_categories", &UserConfig::tired_categories),
        field("work_profile", &UserConfig::work_profile),
        field("awareness_targets", &UserConfig::awareness_targets),
        field("custom_categories", &UserConfig::custom_categories),
        field("llm_enabled", &UserConfig::llm_enabled),
        field("goal", &UserConfig::goal, kNullWhenAbsent));
};

}  // namespace json

}  // namespace pondrik
