#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "json/record.h"

namespace pondrik::json {

// Reads a unit enumeration the way stored records and command arguments give one: a string equal
// to one of `ids`, or an object whose single key is one of `ids` and whose value is null or an
// empty object. An unknown name fails with the error that lists every accepted id.
bool read_unit_variant(const Value& v, std::span<const std::string_view> ids, std::size_t& index,
                       ReadContext& cx);

// The value of an enumeration whose ids stand in `ids` in declaration order; none for any other
// text (compared exactly).
template <typename E, std::size_t N>
std::optional<E> enum_from_id(const std::array<std::string_view, N>& ids, std::string_view id) {
    for (std::size_t i = 0; i < N; ++i) {
        if (ids[i] == id) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

// A Codec for an enumeration written as its id, `Ids` listing the ids in declaration order:
//     template <> struct Codec<IntentKind> : UnitEnumCodec<IntentKind, kIntentKindNames> {};
template <typename E, const auto& Ids>
struct UnitEnumCodec {
    static bool read(const Value& v, E& out, ReadContext& cx) {
        std::size_t index = 0;
        if (!read_unit_variant(v, Ids, index, cx)) {
            return false;
        }
        out = static_cast<E>(index);
        return true;
    }
    static void write(Writer& w, E value) { w.string(Ids[static_cast<std::size_t>(value)]); }
};

}  // namespace pondrik::json
