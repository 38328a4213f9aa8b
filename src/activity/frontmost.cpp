#include "activity/frontmost.h"

#include "text/lower.h"
#include "text/trim.h"
#include "text/utf8.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace pondrik {
namespace {

constexpr std::array<std::string_view, 10> kNewTabPrefixes = {
    "chrome://newtab",  "chrome-search://local-ntp",
    "about:blank",      "about:newtab",
    "about:home",       "arc://newtab",
    "edge://newtab",    "brave://newtab",
    "vivaldi://newtab", "opera://startpage",
};

// Byte length of the first `count` UTF-8 characters of `s` (all of it when shorter).
std::size_t utf8_prefix_bytes(std::string_view s, std::size_t count) {
    std::size_t i = 0;
    while (i < s.size() && count > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
            ++i;
        }
        --count;
    }
    return i;
}

constexpr auto kTransparentApps = std::to_array<std::string_view>({
    "com.brightfen.pondrik",      // this program
    "com.apple.finder",           // Finder
    "com.apple.screencaptureui",  // the screenshot interface
    "com.apple.spotlight",        // Spotlight
    "com.apple.systemuiserver",   // the menu bar's system UI
    "cc.ffitch.shottr",           // Shottr
    "pl.maketheweb.cleanshotx",   // CleanShot X
    "com.monosnap.monosnap",      // Monosnap
    "com.techsmith.snagit",       // Snagit
    // File managers, for the Finder.
    "nautilus",         // Files (GNOME)
    "thunar",           // Thunar (Xfce)
    "org.kde.dolphin",  // Dolphin (KDE)
    "nemo-desktop",     // Nemo's desktop (Cinnamon)
    "pcmanfm",          // PCManFM (LXDE, LXQt)
    // Screenshot tools, for the system's screenshot interface and the Mac's screenshot tools.
    "flameshot",             // Flameshot
    "gnome-screenshot",      // GNOME Screenshot
    "org.gnome.screenshot",  // GNOME Screenshot
    "spectacle",             // Spectacle (KDE)
    "xfce4-screenshooter",   // Xfce Screenshooter
    "ksnip",                 // ksnip
    // Launchers, for Spotlight.
    "ulauncher",  // Ulauncher
    "krunner",    // KRunner (KDE)
    "dmenu",      // dmenu
    // The desktops' own shell: panels, desktop and notifications, for the system UI server.
    "plasmashell",    // KDE Plasma
    "gnome-shell",    // GNOME Shell
    "xfce4-panel",    // Xfce panel
    "xfdesktop",      // Xfce desktop
    "xfce4-notifyd",  // Xfce notifications
    "lxpanel",        // LXDE panel
});

// Linux identifiers too short to match as part of another: only the whole id counts.
constexpr auto kTransparentWholeIds = std::to_array<std::string_view>({
    "dolphin",  // Dolphin's window class
    "nemo",     // Nemo (Cinnamon)
    "caja",     // Caja (MATE)
    "rofi",     // rofi
    "albert",   // Albert
});

constexpr auto kAddressReuse = std::chrono::seconds(15);

// Tested in this order; the script names the identifier exactly as reported. The Linux
// identifiers (desktop-entry ids) follow: there the browser extension answers, which Vivaldi
// runs as well as the others.
constexpr std::array<std::string_view, 11> kChromiumFamily = {
    "com.google.chrome",
    "com.brave.browser",
    "com.microsoft.edgemac",
    "com.operasoftware",
    "company.thebrowser.browser",
    "chromium",
    "google-chrome",
    "brave-browser",
    "microsoft-edge",
    "opera",
    "vivaldi-stable",
};

bool is_identifier_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

}  // namespace

bool is_new_tab_url(std::string_view url) {
    // Every stored address is tested, so the common case takes no copy: when the bytes that the
    // longest prefix could cover are ASCII, they lower-case alone into the same bytes that full
    // lower-casing of the whole address begins with.
    constexpr std::size_t kLongest =
        std::max_element(kNewTabPrefixes.begin(), kNewTabPrefixes.end(),
                         [](std::string_view a, std::string_view b) { return a.size() < b.size(); })
            ->size();
    std::array<char, kLongest> head{};
    const std::size_t n = std::min(url.size(), kLongest);
    bool ascii = true;
    for (std::size_t i = 0; i < n && ascii; ++i) {
        const auto b = static_cast<unsigned char>(url[i]);
        ascii = b < 0x80;
        head[i] = static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    }
    const std::string lowered = ascii ? std::string() : to_lower(url);
    const std::string_view text = ascii ? std::string_view(head.data(), n) : lowered;
    // Most addresses are "http..." and none of the prefixes is: the first byte settles them.
    for (std::string_view prefix : kNewTabPrefixes) {
        if (!text.empty() && text.front() == prefix.front() && text.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> extract_domain(std::string_view url) {
    const std::string lowered = to_lower(url);
    std::size_t skip = 0;
    if (lowered.starts_with("https://")) {
        skip = 8;
    } else if (lowered.starts_with("http://")) {
        skip = 7;
    } else {
        return std::nullopt;
    }
    // Only ASCII letters can lower-case into the scheme, so the original's first bytes are the
    // scheme too.
    std::string_view host = url.substr(skip);
    host = host.substr(0, host.find('/'));
    host = host.substr(0, host.find(':'));
    host = trim_unicode(host);
    if (host.empty()) {
        return std::nullopt;
    }
    return to_lower(host);
}

bool tab_matches_window_title(std::string_view tab_title,
                              const std::optional<std::string>& window_title) {
    if (!window_title) {
        return true;
    }
    const std::string_view tab = trim_unicode(tab_title);
    if (tab.empty()) {
        return true;
    }
    const std::string_view window = *window_title;
    if (window.starts_with(tab)) {
        return true;
    }
    return window.starts_with(tab.substr(0, utf8_prefix_bytes(tab, 30)));
}

}  // namespace pondrik

namespace pondrik {

bool is_transparent_app(std::string_view bundle_id, const UserConfig& config) {
    const std::string b = to_lower(bundle_id);
    for (std::string_view app : kTransparentApps) {
        if (b.find(app) != std::string::npos) {
            return true;
        }
    }
    if (std::find(kTransparentWholeIds.begin(), kTransparentWholeIds.end(), b) !=
        kTransparentWholeIds.end()) {
        return true;
    }
    // Only "ignore" decides: a matching rule of another category does not end the search, and a
    // custom category never makes an application transparent, whatever its base.
    for (const AppRule& rule : config.app_rules) {
        if (b.find(to_lower(rule.pattern)) != std::string::npos &&
            RuleCategory::from_id(rule.category) == RuleCategory::ignore) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> browser_script_for(std::string_view bundle_id) {
    if (bundle_id.empty() || !std::all_of(bundle_id.begin(), bundle_id.end(), is_identifier_char)) {
        return std::nullopt;
    }
    const std::string lowered = to_lower(bundle_id);
    for (std::string_view family : kChromiumFamily) {
        if (lowered.find(family) != std::string::npos) {
            return "tell application id \"" + std::string(bundle_id) +
                   "\" to get (URL of active tab of front window) & linefeed & (title of active "
                   "tab of front window)";
        }
    }
    if (lowered.find("com.apple.safari") != std::string::npos) {
        return std::string(
            "tell application \"Safari\" to get (URL of front document) & linefeed & (name of "
            "front document)");
    }
    return std::nullopt;
}

std::optional<std::string> address_from_browser_answer(
    std::string_view answer, const std::optional<std::string>& window_title) {
    if (!is_valid_utf8(answer)) {
        return std::nullopt;
    }
    // Split before trimming: an empty first line is an empty address, and the title below it
    // must never move up into its place.
    const std::size_t first_break = answer.find('\n');
    const std::string_view address = trim_unicode(answer.substr(0, first_break));
    std::string_view tab_title;
    if (first_break != std::string_view::npos) {
        const std::string_view rest = answer.substr(first_break + 1);
        tab_title = trim_unicode(rest.substr(0, rest.find('\n')));
    }
    if (address.empty() || !tab_matches_window_title(tab_title, window_title)) {
        return std::nullopt;
    }
    return std::string(address);
}

FrontmostAppReader::FrontmostAppReader(FrontWindowReader& windows, WindowTitleReader& titles,
                                       BrowserAddressRunner* runner, MonotonicClock clock)
    : windows_(windows), titles_(titles), runner_(runner), clock_(std::move(clock)) {}

std::optional<FrontmostApp> FrontmostAppReader::get_frontmost_app() {
    const std::optional<FrontWindow> window = windows_.front_window();
    if (!window || window->app_id.empty()) {
        return std::nullopt;
    }
    FrontmostApp app;
    app.bundle_id = window->app_id;
    app.window_title = titles_.window_title(*window);

    // Held across the browser query, so that two readers never ask at once.
    std::lock_guard lock(cache_mutex_);
    if (cache_ && cache_->bundle_id == app.bundle_id && cache_->window_title == app.window_title &&
        clock_() - cache_->stored_at < kAddressReuse) {
        app.browser_url = cache_->browser_url;
        return app;
    }
    app.browser_url = query_browser(app.bundle_id, window->pid, app.window_title);
    // Stamped after the query, so a slow browser does not shorten the reuse.
    cache_ = CachedReading{app.bundle_id, app.window_title, app.browser_url, clock_()};
    return app;
}

std::optional<std::string> FrontmostAppReader::query_browser(
    const std::string& bundle_id, std::optional<std::int64_t> pid,
    const std::optional<std::string>& window_title) {
    if (runner_ == nullptr) {
        return std::nullopt;
    }
    const std::optional<std::string> script = browser_script_for(bundle_id);
    if (!script) {
        return std::nullopt;
    }
    const std::optional<std::string> answer =
        runner_->run_query(BrowserQuery{*script, pid, window_title});
    if (!answer) {
        return std::nullopt;
    }
    return address_from_browser_answer(*answer, window_title);
}

}  // namespace pondrik
