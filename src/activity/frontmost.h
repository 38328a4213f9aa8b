#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "activity/sources.h"
#include "config/user_config.h"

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

// Whether the monitor looks past this application as if it were not there: a built-in list
// (this program, file managers, screenshot tools, launchers and the system's own shell) or an
// app rule with the category "ignore", wherever it stands among the rules. Pure.
bool is_transparent_app(std::string_view bundle_id, const UserConfig& config);

// The script that asks the front browser for its front tab's address and title, or none when
// `bundle_id` is no browser that answers scripts (or holds characters that have no place in an
// identifier, which keeps it from breaking out of the script's quotes).
std::optional<std::string> browser_script_for(std::string_view bundle_id);

// The address in a browser script's answer (address line, then tab title line), accepted only
// when it is not empty, the answer is valid UTF-8 and the tab is the window in front.
std::optional<std::string> address_from_browser_answer(
    std::string_view answer, const std::optional<std::string>& window_title);

// Reads the front application, its focused window's title and, for browsers that answer
// scripts, the front tab's address. A browser is asked at most once per 15 s while the front
// application and its window title stay the same; a failed query is remembered like a
// successful one. Meant for one sampling thread; the cache is guarded all the same.
class FrontmostAppReader {
public:
    using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

    // `runner` may be null: no browser is then asked and every address is absent.
    FrontmostAppReader(FrontWindowReader& windows, WindowTitleReader& titles,
                       BrowserAddressRunner* runner,
                       MonotonicClock clock = &std::chrono::steady_clock::now);

    // None when no application is in front.
    std::optional<FrontmostApp> get_frontmost_app();

private:
    struct CachedReading {
        std::string bundle_id;
        std::optional<std::string> window_title;
        std::optional<std::string> browser_url;
        std::chrono::steady_clock::time_point stored_at;
    };

    std::optional<std::string> query_browser(const std::string& bundle_id,
                                             std::optional<std::int64_t> pid,
                                             const std::optional<std::string>& window_title);

    FrontWindowReader& windows_;
    WindowTitleReader& titles_;
    BrowserAddressRunner* runner_;
    MonotonicClock clock_;
    std::mutex cache_mutex_;
    std::optional<CachedReading> cache_;
};

}  // namespace pondrik
