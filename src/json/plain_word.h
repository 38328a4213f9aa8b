#pragma once

#include <cstdint>
#include <cstring>

namespace pondrik::json {

// Whether none of the eight bytes at `p` is a quote, a backslash, a control character or a byte
// of a UTF-8 sequence: such a word stands in a JSON string as it is, and the texts of a day file
// are mostly plain ASCII. Each test sets a byte's high bit for any such byte (borrows only run
// upwards from a byte that is one), so a word passes only when all eight bytes are plain.
inline bool is_plain_word(const char* p) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    std::uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    const std::uint64_t quote = w ^ (kOnes * '"');
    const std::uint64_t backslash = w ^ (kOnes * '\\');
    const std::uint64_t special =
        ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) | (w - kOnes * 0x20) | w;
    return (special & kHighs) == 0;
}

}  // namespace pondrik::json
