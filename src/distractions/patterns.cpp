#include "distractions/patterns.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string_view>

#include "activity/frontmost.h"
#include "activity/linux_apps.h"  // generated from activity/linux_apps.json
#include "activity/recompute.h"
#include "config/user_config.h"
#include "session_logger/timed_activity.h"
#include "text/lower.h"
#include "text/upper_first.h"
#include "time/local_now.h"

namespace pondrik {

namespace {

constexpr std::int64_t kMaxCreditMs = 60'000;
constexpr std::int64_t kMaxGapMs = 300'000;
constexpr std::uint64_t kMinSourceSecs = 60;
constexpr std::size_t kTopSources = 5;

// Browsers whose recorded address names the site, whatever the user's own browser list says; the
// same browsers under their Linux identifiers are linux_apps::kSiteBrowsers.
constexpr auto kSiteBrowsers = std::to_array<std::string_view>({
    "com.apple.safari",            // Safari
    "com.google.chrome",           // Chrome
    "com.brave.browser",           // Brave
    "org.mozilla.firefox",         // Firefox
    "company.thebrowser.browser",  // Arc
});

bool is_site_browser(std::string_view lowered) {
    return std::ranges::find(kSiteBrowsers, lowered) != kSiteBrowsers.end() ||
           std::ranges::find(linux_apps::kSiteBrowsers, lowered) != linux_apps::kSiteBrowsers.end();
}

struct NamedKey {
    std::string_view key;
    std::string_view name;
};

// Exact hosts (lower-cased, port and one "www." removed). Other subdomains are named by domain.
constexpr std::array<NamedKey, 13> kSites = {{
    {"x.com", "X"},
    {"twitter.com", "X"},
    {"youtube.com", "YouTube"},
    {"m.youtube.com", "YouTube"},
    {"twitch.tv", "Twitch"},
    {"news.ycombinator.com", "Hacker News"},
    {"reddit.com", "Reddit"},
    {"old.reddit.com", "Reddit"},
    {"tiktok.com", "TikTok"},
    {"netflix.com", "Netflix"},
    {"facebook.com", "Facebook"},
    {"linkedin.com", "LinkedIn"},
    {"instagram.com", "Instagram"},
}};

// Lower-cased bundle identifiers.
constexpr std::array<NamedKey, 5> kApps = {{
    {"com.hnc.discord", "Discord"},
    {"com.spotify.client", "Spotify"},
    {"com.apple.mobilesms", "Messages"},
    {"com.tinyspeck.slackmacgap", "Slack"},
    {"com.apple.screencontinuity", "iPhone Mirroring"},
}};

template <std::size_t N>
std::optional<std::string> look_up(const std::array<NamedKey, N>& table, std::string_view key) {
    for (const NamedKey& entry : table) {
        if (entry.key == key) {
            return std::string(entry.name);
        }
    }
    return std::nullopt;
}

std::optional<std::string> site_host(const std::string& url) {
    std::optional<std::string> host = extract_domain(url);
    if (!host) {
        return std::nullopt;
    }
    if (host->starts_with("www.")) {
        host->erase(0, 4);
    }
    if (host->empty()) {
        return std::nullopt;
    }
    return host;
}

std::string site_name(const std::string& host) {
    if (std::optional<std::string> known = look_up(kSites, host)) {
        return *known;
    }
    const std::size_t last_dot = host.rfind('.');
    if (last_dot == std::string::npos || last_dot == 0) {
        return host;
    }
    const std::size_t second_dot = host.rfind('.', last_dot - 1);
    if (second_dot == std::string::npos) {
        return host;
    }
    return host.substr(second_dot + 1);
}

struct Point {
    std::optional<std::string> name;
    std::int64_t instant_ms;
    AnimationState state;
    std::uint8_t hour;
};

struct SourceTally {
    std::set<std::size_t> days;
    std::uint64_t secs = 0;
    std::array<std::uint64_t, 24> hour_secs{};
    std::uint32_t sessions = 0;
};

std::uint8_t peak_hour(const std::array<std::uint64_t, 24>& hour_secs) {
    std::size_t best = 0;
    for (std::size_t h = 1; h < hour_secs.size(); ++h) {
        if (hour_secs[h] >= hour_secs[best]) {
            best = h;
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace

std::optional<std::string> source_name(const SessionRecord::Activity& activity) {
    if (!activity.bundle_id) {
        return std::nullopt;
    }
    const std::string& bundle = *activity.bundle_id;
    const std::string lowered = to_lower(bundle);
    if (activity.browser_url && is_site_browser(lowered)) {
        if (std::optional<std::string> host = site_host(*activity.browser_url)) {
            return site_name(*host);
        }
    }
    if (std::optional<std::string> known = look_up(kApps, lowered)) {
        return known;
    }
    const std::size_t dot = bundle.rfind('.');
    const std::string_view last = dot == std::string::npos
                                      ? std::string_view(bundle)
                                      : std::string_view(bundle).substr(dot + 1);
    if (last.empty()) {
        return bundle;
    }
    return upper_first(last);
}

DistractionPatterns aggregate(const std::vector<std::vector<SessionRecord>>& days,
                              const StateSet& distracting) {
    std::map<std::string, SourceTally> tallies;
    std::uint64_t total = 0;

    std::vector<Point> points;
    for (std::size_t d = 0; d < days.size(); ++d) {
        points.clear();
        for (const TimedActivity& t : timed_activities(days[d])) {
            points.push_back(Point{source_name(*t.activity), t.ts.unix_millis(), t.activity->state,
                                   static_cast<std::uint8_t>(t.ts.local_hour())});
        }
        std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
            return a.instant_ms < b.instant_ms;
        });

        const std::string* current = nullptr;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point& p = points[i];
            std::uint64_t credit = 0;
            if (i + 1 < points.size()) {
                const std::int64_t gap = points[i + 1].instant_ms - p.instant_ms;
                if (gap >= 1 && gap <= kMaxGapMs) {
                    credit = static_cast<std::uint64_t>(std::min(gap, kMaxCreditMs) / 1000);
                }
            }
            if (!p.name || credit < 1 || !contains(distracting, p.state)) {
                current = nullptr;
                continue;
            }
            auto [it, inserted] = tallies.try_emplace(*p.name);
            SourceTally& tally = it->second;
            tally.secs += credit;
            tally.hour_secs[p.hour] += credit;
            tally.days.insert(d);
            if (current == nullptr || *current != it->first) {
                ++tally.sessions;
            }
            current = &it->first;
            total += credit;
        }
    }

    DistractionPatterns patterns;
    patterns.total_secs = total;
    patterns.days_covered = static_cast<std::uint32_t>(days.size());
    // The map is ordered by name in byte order, so a stable sort by seconds leaves ties by name.
    for (const auto& [name, tally] : tallies) {
        if (tally.secs >= kMinSourceSecs) {
            patterns.top_sources.push_back(
                DistractionSource{name, tally.secs, tally.sessions, peak_hour(tally.hour_secs),
                                  static_cast<std::uint32_t>(tally.days.size())});
        }
    }
    std::stable_sort(
        patterns.top_sources.begin(), patterns.top_sources.end(),
        [](const DistractionSource& a, const DistractionSource& b) { return a.secs > b.secs; });
    if (patterns.top_sources.size() > kTopSources) {
        patterns.top_sources.resize(kTopSources);
    }
    return patterns;
}

DistractionPatterns distraction_patterns(const SessionLogger& logger, const UserConfig& config,
                                         std::uint32_t days) {
    const std::vector<std::string> categories =
        config.goal && !config.goal->distracting_categories.empty()
            ? config.goal->distracting_categories
            : default_distracting_categories();
    const StateSet states = distracting_states(categories, config.custom_categories);
    const std::string today = local_now().date;
    std::vector<std::vector<SessionRecord>> day_lists;
    day_lists.reserve(days);
    for (std::uint32_t i = 0; i < days; ++i) {
        if (const std::optional<std::string> date = shift_date(today, -static_cast<int>(i))) {
            day_lists.push_back(records_of_date(logger, config, *date));
        }
    }
    return aggregate(day_lists, states);
}

}  // namespace pondrik
