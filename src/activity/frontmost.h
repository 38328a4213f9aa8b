#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pondrik {

// One reading of what the user is looking at. `bundle_id` keeps its letter case as reported.
struct FrontmostApp {
    std::string bundle_id;
    std::optional<std::string> window_title;
    std::optional<std::string> browser_url;
};

// Whether `url` is a browser's new-tab (or blank) page. Pure; safe from any thread.
bool is_new_tab_url(std::string_view url);

// The lower-cased host of an http or https address, without port; nothing for other addresses.
// Deliberately no further parsing: user info, a query without a path or a "www." prefix stay in
// the result, because stored records and site rules were written against exactly this form.
std::optional<std::string> extract_domain(std::string_view url);

// Accepts an address read from a browser only when the tab it came from is the window in front.
bool tab_matches_window_title(std::string_view tab_title,
                              const std::optional<std::string>& window_title);

}  // namespace pondrik
