#pragma once

#include <span>
#include <string_view>

#include "model/app_category.h"

namespace pondrik {

// A group of application identifiers or a list of site texts that all mean one category.
// `entries` match as part of the lower-cased text; `whole_ids` only as the whole of it: Linux
// identifiers such as "code" or "zoom" are too short to tell their application from others that
// merely contain them.
struct BuiltinGroup {
    AppCategory category;
    std::span<const std::string_view> entries;
    std::span<const std::string_view> whole_ids = {};
};

// Application identifier groups, in the order the categoriser tries them.
std::span<const BuiltinGroup> builtin_app_groups();

// Identifiers that always make an application a browser, besides the user's own list.
std::span<const std::string_view> builtin_browsers();
// Browser identifiers that count only as the whole lower-cased identifier.
std::span<const std::string_view> builtin_browser_whole_ids();

// Site lists tried against a page's address, in that order.
std::span<const BuiltinGroup> builtin_site_lists_for_address();

// The same lists tried against a window title: social and entertainment come last, so that a
// title naming both a work phrase and a social host counts as work.
std::span<const BuiltinGroup> builtin_site_lists_for_title();

}  // namespace pondrik
