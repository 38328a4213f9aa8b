#include "activity/frontmost.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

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

std::string lower(std::string_view text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

// Trims Unicode white space (not only ASCII) at both ends.
std::string_view trim(std::string_view s) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t prev = end;
        UChar32 c;
        U8_PREV(bytes, begin, prev, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        end = prev;
    }
    return s.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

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

}  // namespace

bool is_new_tab_url(std::string_view url) {
    const std::string lowered = lower(url);
    for (std::string_view prefix : kNewTabPrefixes) {
        if (lowered.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> extract_domain(std::string_view url) {
    const std::string lowered = lower(url);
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
    host = trim(host);
    if (host.empty()) {
        return std::nullopt;
    }
    return lower(host);
}

bool tab_matches_window_title(std::string_view tab_title,
                              const std::optional<std::string>& window_title) {
    if (!window_title) {
        return true;
    }
    const std::string_view tab = trim(tab_title);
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
