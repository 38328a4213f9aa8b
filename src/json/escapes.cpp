#include "json/escapes.h"

namespace pondrik::json {
namespace {

// The UTF-16 unit that the six-character escape at `at` names, or -1 when none starts there.
int escaped_unit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return -1;
    }
    return hex4(text.data() + at + 2);
}

}  // namespace

std::string repair_lone_surrogates(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (!in_string || c != '\\') {
            in_string = in_string != (c == '"');
            out += c;
            ++at;
            continue;
        }
        const int unit = escaped_unit(text, at);
        if (is_high_surrogate(unit) && is_low_surrogate(escaped_unit(text, at + 6))) {
            out.append(text.substr(at, 12));
            at += 12;
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            out += "\\ufffd";
            at += 6;
        } else {
            // Any other escape, copied whole so that an escaped quote or backslash stays inside
            // the string.
            out.append(text.substr(at, 2));
            at += 2;
        }
    }
    return out;
}

}  // namespace pondrik::json
