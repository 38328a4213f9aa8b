#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "json/record.h"

namespace pondrik {

// The eleven built-in categories a rule can name. The order is the index order of the
// categoriser's tables and the order in which the ids are listed in messages. Used like an enum
// (RuleCategory::work_chat, switch, ==), with its id text as the JSON form.
class RuleCategory {
public:
    enum Value : std::uint8_t {
        coding,
        writing,
        reading,
        work_chat,
        personal_chat,
        video_conference,
        browsing,
        social,
        entertainment,
        email,
        ignore,
    };
    static constexpr std::size_t kCount = 11;
    static constexpr std::array<std::string_view, kCount> kIds = {
        "coding",   "writing", "reading",       "work-chat", "personal-chat", "video-conference",
        "browsing", "social",  "entertainment", "email",     "ignore"};

    constexpr RuleCategory(Value v = coding) : value_(v) {}
    constexpr operator Value() const { return value_; }

    // The value whose id equals `id` byte for byte; none for anything else (other capitalisation,
    // surrounding blanks, custom category ids).
    static std::optional<RuleCategory> from_id(std::string_view id);

    constexpr std::string_view id() const { return kIds[value_]; }
    constexpr std::size_t index() const { return value_; }

private:
    Value value_;
};

namespace json {

// Read from its id text (or an object whose one key is the id and whose value is null).
template <>
struct Codec<RuleCategory> {
    static bool read(const Value& v, RuleCategory& out, ReadContext& cx);
    static void write(Writer& w, RuleCategory c) { w.string(c.id()); }
};

}  // namespace json

}  // namespace pondrik
