#include "update/version.h"

#include <charconv>

namespace pondrik {

namespace {

bool all_digits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::optional<unsigned long long> number(std::string_view s) {
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0'))
        return std::nullopt;
    unsigned long long n = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return n;
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    if (!text.empty() && text[0] == 'v')
        text.remove_prefix(1);
    text = text.substr(0, text.find('+'));
    std::string_view core = text.substr(0, text.find('-'));
    SemVer v;
    unsigned long long* parts[] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        auto dot = core.find('.');
        if ((i < 2) == (dot == std::string_view::npos))
            return std::nullopt;
        auto n = number(core.substr(0, dot));
        if (!n)
            return std::nullopt;
        *parts[i] = *n;
        core = i < 2 ? core.substr(dot + 1) : std::string_view{};
    }
    auto dash = text.find('-');
    if (dash != std::string_view::npos) {
        std::string_view pre = text.substr(dash + 1);
        if (pre.empty())
            return std::nullopt;
        while (true) {
            auto dot = pre.find('.');
            std::string_view id = pre.substr(0, dot);
            if (id.empty())
                return std::nullopt;
            v.pre.emplace_back(id);
            if (dot == std::string_view::npos)
                break;
            pre.remove_prefix(dot + 1);
        }
    }
    return v;
}

int compare_semver(const SemVer& a, const SemVer& b) {
    auto cmp = [](unsigned long long x, unsigned long long y) {
        return x < y ? -1 : x > y ? 1 : 0;
    };
    if (int c = cmp(a.major, b.major))
        return c;
    if (int c = cmp(a.minor, b.minor))
        return c;
    if (int c = cmp(a.patch, b.patch))
        return c;
    if (a.pre.empty() || b.pre.empty())
        return a.pre.empty() == b.pre.empty() ? 0 : a.pre.empty() ? 1 : -1;
    for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
        const std::string &x = a.pre[i], &y = b.pre[i];
        bool xn = all_digits(x), yn = all_digits(y);
        int c;
        if (xn && yn)
            c = x.size() != y.size() ? (x.size() < y.size() ? -1 : 1) : x.compare(y);
        else if (xn != yn)
            c = xn ? -1 : 1;
        else
            c = x.compare(y);
        if (c)
            return c < 0 ? -1 : 1;
    }
    return cmp(a.pre.size(), b.pre.size());
}

}  // namespace pondrik
