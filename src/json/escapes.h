#pragma once

#include <string>
#include <string_view>

// The "\u" escapes of JSON strings, shared by the readers of JSON text.

namespace pondrik::json {

// The value of a hexadecimal digit, or -1.
inline int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits at `p` (which must hold four bytes), or -1.
inline int hex4(const char* p) {
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = hex_digit(p[i]);
        if (d < 0) {
            return -1;
        }
        value = value * 16 + d;
    }
    return value;
}

inline bool is_high_surrogate(int u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
inline bool is_low_surrogate(int u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// JSON text with every escaped UTF-16 surrogate that has no partner (half an emoji, as a text cut
// inside one leaves it) replaced by the escaped replacement character; the rest as it was, so that
// a strict reader takes the text.
std::string repair_lone_surrogates(std::string_view text);

}  // namespace pondrik::json
