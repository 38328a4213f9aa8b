#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pondrik::json {

// A quick reader for the one shape that bulk data takes: a single JSON object whose members are
// all strings, integers, booleans or null. It accepts a text only when parse() would accept it
// too and read the same values from it; for anything else (nested values, fractions and
// exponents, escaped keys, integers beyond 64 bits, more than kMaxFlatMembers members, any
// syntax error) it gives up and the caller falls back to parse(), which also words the error.
// Nothing is copied: members point into the scanned text.

struct FlatScalar {
    enum class Kind : std::uint8_t { null, boolean, integer, string };
    Kind kind = Kind::null;
    bool flag = false;  // a boolean's value; for a string, whether it holds escapes
    bool negative = false;
    std::uint64_t magnitude = 0;  // an integer's absolute value
    std::string_view raw;         // a string between its quotes, or an integer's text
};

struct FlatMember {
    std::string_view key;  // never holds escapes
    FlatScalar value;
};

inline constexpr std::size_t kMaxFlatMembers = 24;

struct FlatObject {
    std::array<FlatMember, kMaxFlatMembers> members;
    std::size_t size = 0;
};

// Fills `out` and answers true when `text` is such an object (white space around and between
// tokens allowed, repeated keys kept in document order).
bool scan_flat_object(std::string_view text, FlatObject& out);

// The content of a scanned string, escapes resolved.
std::string flat_string(const FlatScalar& s);

}  // namespace pondrik::json
