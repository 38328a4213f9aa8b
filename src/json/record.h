#pragma once

// Typed reading and writing of records, shared by every stored file, day-file line, command
// argument and result.
//
// A record type describes its members once, in declared order:
//
//     struct AwarenessTarget {
//         std::string pattern;
//         std::uint64_t threshold_secs = 1800;    // the value when the key is absent
//         std::optional<std::string> label;       // null accepted, left out when absent
//     };
//     template <>
//     struct json::Record<AwarenessTarget> {
//         static constexpr std::string_view name = "AwarenessTarget";
//         static constexpr auto fields = std::make_tuple(
//             json::field("pattern", &AwarenessTarget::pattern, json::kRequired),
//             json::field("threshold_secs", &AwarenessTarget::threshold_secs),
//             json::field("label", &AwarenessTarget::label));
//     };
//
// and then reads and writes with read_text / read_value / to_text.
//
// Reading rules (both forms, every level):
// - A record is read from an object or from an array of its members in declared order; anything
//   else is a type error. In an array, missing trailing elements count as absent keys; more
//   elements than members is an error.
// - Keys are compared exactly. Unknown keys are skipped with their value, also when repeated.
// - An absent member keeps the value the default-constructed record gives it; an absent kRequired
//   member fails with "missing field `name`" (the first such member in declared order).
// - null is accepted only by std::optional members (and means absent); elsewhere it is a type
//   error.
// - Unsigned members take only integers without fraction, exponent or minus sign that fit the
//   type ("1800.0" and "1.8e3" are type errors, "-5" a value error); signed members likewise but
//   with a sign allowed.
// - Text form (read_text): keys are read in document order and a known key that stands twice is
//   an error; error texts end with " at line L column C".
// - Value form (read_value, for an already parsed argument): keys are read in ascending byte
//   order, so the first error reported is that of the first key in that order; a repeated key
//   counts once, with its last value, unless the record sets `refuse_repeated_keys` (see
//   Record), which makes a known key that stands twice an error as in the text form.
// - The read stops at the first error and yields nothing.
//
// Writing: members in declared order; an absent std::optional member is left out, or written as
// null when its field carries kNullWhenAbsent; everything else is always written.
//
// Types other than records read and write through Codec<T>: bool, std::string, integers,
// double, json::Value (taken as it is), std::optional<T>, std::vector<T>. An enumeration written
// as its id text gets a Codec that calls read_variant / Writer::string (see RuleCategory).

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "json/parse.h"
#include "json/value.h"
#include "json/writer.h"
#include "result.h"

namespace pondrik::json {

enum class Form { text, value };

// The form being read and the first error met.
class ReadContext {
public:
    explicit ReadContext(Form form, std::string_view source = {}) : form_(form), source_(source) {}

    Form form() const { return form_; }

    // Records `message` as the error (the first one wins), with the position of `at` in the text
    // form. Always returns false, so that readers can `return cx.fail(...)`.
    bool fail(const Value& at, std::string message) {
        return fail_at(at.offset(), std::move(message));
    }
    bool fail_at(std::size_t offset, std::string message);

    const std::string& error() const { return error_; }

private:
    Form form_;
    std::string_view source_;
    std::string error_;
};

// What was found, for error texts: "null", "boolean `true`", "integer `5`", "floating point
// `1.5`", "string \"x\"", "array", "object".
std::string describe(const Value& v);

// "invalid type: <found>, expected <wanted>"; returns false.
bool fail_type(ReadContext& cx, const Value& found, std::string_view wanted);

// Integer readers behind the integer codecs, usable alone for command arguments.
bool read_unsigned(const Value& v, std::uint64_t& out, ReadContext& cx,
                   std::string_view wanted = "u64");
bool read_signed(const Value& v, std::int64_t& out, ReadContext& cx,
                 std::string_view wanted = "i64");

// Reads an enumeration value written as its id: a string equal to one of `ids`, or an object with
// exactly that one key whose value is null. Sets `index` to the position in `ids`.
bool read_variant(const Value& v, std::span<const std::string_view> ids, std::size_t& index,
                  ReadContext& cx);

template <typename T>
struct Codec;  // static bool read(const Value&, T&, ReadContext&); static void write(Writer&, const
               // T&);

template <>
struct Codec<bool> {
    static bool read(const Value& v, bool& out, ReadContext& cx) {
        if (!v.is_bool()) {
            return fail_type(cx, v, "a boolean");
        }
        out = v.as_bool();
        return true;
    }
    static void write(Writer& w, bool b) { w.boolean(b); }
};

template <>
struct Codec<std::string> {
    static bool read(const Value& v, std::string& out, ReadContext& cx) {
        if (!v.is_string()) {
            return fail_type(cx, v, "a string");
        }
        out = v.text();
        return true;
    }
    static void write(Writer& w, const std::string& s) { w.string(s); }
};

template <>
struct Codec<Value> {
    static bool read(const Value& v, Value& out, ReadContext&) {
        out = v;
        return true;
    }
    static void write(Writer& w, const Value& v) { w.value(v); }
};

template <>
struct Codec<double> {
    static bool read(const Value& v, double& out, ReadContext& cx);
    static void write(Writer& w, double d) { w.number(d); }
};

template <typename T>
concept UnsignedInt = std::unsigned_integral<T> && !std::same_as<T, bool>;
template <typename T>
concept SignedInt = std::signed_integral<T>;

namespace detail {
template <typename T>
constexpr std::string_view int_name() {
    if constexpr (std::is_same_v<T, std::uint64_t>)
        return "u64";
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return "u32";
    else if constexpr (std::is_same_v<T, std::uint16_t>)
        return "u16";
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        return "u8";
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return "i64";
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return "i32";
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return "i16";
    else if constexpr (std::is_same_v<T, std::int8_t>)
        return "i8";
    else
        return std::unsigned_integral<T> ? "unsigned integer" : "integer";
}
}  // namespace detail

template <UnsignedInt T>
struct Codec<T> {
    static bool read(const Value& v, T& out, ReadContext& cx) {
        std::uint64_t n = 0;
        if (!read_unsigned(v, n, cx, detail::int_name<T>())) {
            return false;
        }
        if (n > std::numeric_limits<T>::max()) {
            return cx.fail(v, "invalid value: integer `" + v.text() + "`, expected " +
                                  std::string(detail::int_name<T>()));
        }
        out = static_cast<T>(n);
        return true;
    }
    static void write(Writer& w, T n) { w.number(static_cast<std::uint64_t>(n)); }
};

template <SignedInt T>
struct Codec<T> {
    static bool read(const Value& v, T& out, ReadContext& cx) {
        std::int64_t n = 0;
        if (!read_signed(v, n, cx, detail::int_name<T>())) {
            return false;
        }
        if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) {
            return cx.fail(v, "invalid value: integer `" + v.text() + "`, expected " +
                                  std::string(detail::int_name<T>()));
        }
        out = static_cast<T>(n);
        return true;
    }
    static void write(Writer& w, T n) { w.number(static_cast<std::int64_t>(n)); }
};

template <typename T>
struct Codec<std::optional<T>> {
    static bool read(const Value& v, std::optional<T>& out, ReadContext& cx) {
        if (v.is_null()) {
            out.reset();
            return true;
        }
        T inner{};
        if (!Codec<T>::read(v, inner, cx)) {
            return false;
        }
        out = std::move(inner);
        return true;
    }
    static void write(Writer& w, const std::optional<T>& o) {
        if (o) {
            Codec<T>::write(w, *o);
        } else {
            w.null();
        }
    }
};

template <typename T>
struct Codec<std::vector<T>> {
    static bool read(const Value& v, std::vector<T>& out, ReadContext& cx) {
        if (!v.is_array()) {
            return fail_type(cx, v, "an array");
        }
        std::vector<T> items;
        items.reserve(v.elements().size());
        for (const Value& e : v.elements()) {
            T item{};
            if (!Codec<T>::read(e, item, cx)) {
                return false;
            }
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    }
    static void write(Writer& w, const std::vector<T>& items) {
        w.begin_array();
        for (const T& item : items) {
            Codec<T>::write(w, item);
        }
        w.end_array();
    }
};

// Field flags.
inline constexpr unsigned kOptional = 0;        // absent: keeps the record's default
inline constexpr unsigned kRequired = 1;        // absent: "missing field"
inline constexpr unsigned kNullWhenAbsent = 2;  // std::optional written as null instead of left out

template <typename R, typename F>
struct Field {
    using type = F;
    std::string_view key;
    F R::*member;
    unsigned flags;
};

template <typename R, typename F>
constexpr Field<R, F> field(std::string_view key, F R::*member, unsigned flags = kOptional) {
    return Field<R, F>{key, member, flags};
}

// Specialise for each record type: `name` (for error texts) and `fields` (a tuple of field(...)
// in declared order). A record that a page hands over may also set
// `static constexpr bool refuse_repeated_keys = true;` so that the value form refuses a known key
// given twice instead of keeping the last one, where silently dropping a value would hide a
// fault in the caller.
template <typename R>
struct Record;

template <typename R>
concept Described = requires {
    Record<R>::name;
    Record<R>::fields;
};

namespace detail {

template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {};

template <typename R, typename Fn>
void for_each_field(Fn&& fn) {
    std::apply(
        [&](const auto&... f) {
            std::size_t i = 0;
            (fn(f, i++), ...);
        },
        Record<R>::fields);
}

template <typename R>
constexpr std::size_t field_count() {
    return std::tuple_size_v<std::decay_t<decltype(Record<R>::fields)>>;
}

template <typename R>
constexpr bool refuses_repeated_keys() {
    if constexpr (requires { Record<R>::refuse_repeated_keys; }) {
        return Record<R>::refuse_repeated_keys;
    } else {
        return false;
    }
}

// Sorted view of an object's members for the value form: ascending byte order of the key, stable
// for equal keys. A repeated key is kept once with its last value unless `keep_repeats` is set.
std::vector<const Member*> members_in_key_order(const Value& object, bool keep_repeats = false);

}  // namespace detail

// Reads a record (see the rules at the top of this file) into `out`; `out` is left unchanged on
// failure.
template <Described R>
bool read_record(const Value& v, R& out, ReadContext& cx) {
    constexpr std::size_t n = detail::field_count<R>();
    R r{};
    std::array<bool, n> seen{};

    auto read_field_at = [&](std::size_t index, const Value& value) {
        bool ok = true;
        detail::for_each_field<R>([&](const auto& f, std::size_t i) {
            if (i == index) {
                using F = typename std::decay_t<decltype(f)>::type;
                ok = Codec<F>::read(value, r.*(f.member), cx);
            }
        });
        return ok;
    };
    auto index_of = [&](std::string_view key) {
        std::size_t found = n;
        detail::for_each_field<R>([&](const auto& f, std::size_t i) {
            if (found == n && f.key == key) {
                found = i;
            }
        });
        return found;
    };
    auto read_member = [&](const Member& m) {
        std::size_t i = index_of(m.key);
        if (i == n) {
            return true;
        }
        if (seen[i]) {
            return cx.fail_at(m.key_offset, "duplicate field `" + m.key + "`");
        }
        seen[i] = true;
        return read_field_at(i, m.value);
    };

    if (v.is_object()) {
        if (cx.form() == Form::text) {
            for (const Member& m : v.members()) {
                if (!read_member(m)) {
                    return false;
                }
            }
        } else {
            for (const Member* m :
                 detail::members_in_key_order(v, detail::refuses_repeated_keys<R>())) {
                if (!read_member(*m)) {
                    return false;
                }
            }
        }
        std::string_view missing;
        detail::for_each_field<R>([&](const auto& f, std::size_t i) {
            if (missing.empty() && (f.flags & kRequired) != 0 && !seen[i]) {
                missing = f.key;
            }
        });
        if (!missing.empty()) {
            return cx.fail(v, "missing field `" + std::string(missing) + "`");
        }
    } else if (v.is_array()) {
        const auto& elements = v.elements();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (i >= n) {
                return cx.fail(v, "invalid length " + std::to_string(elements.size()) +
                                      ", expected struct " + std::string(Record<R>::name) +
                                      " with " + std::to_string(n) + " elements");
            }
            if (!read_field_at(i, elements[i])) {
                return false;
            }
        }
        bool ok = true;
        detail::for_each_field<R>([&](const auto& f, std::size_t i) {
            if (ok && i >= elements.size() && (f.flags & kRequired) != 0) {
                ok = cx.fail(v, "invalid length " + std::to_string(elements.size()) +
                                    ", expected struct " + std::string(Record<R>::name) + " with " +
                                    std::to_string(n) + " elements");
            }
        });
        if (!ok) {
            return false;
        }
    } else {
        return fail_type(cx, v, "struct " + std::string(Record<R>::name));
    }
    out = std::move(r);
    return true;
}

// Writes the members of a record without the surrounding braces, for records that put members of
// their own around them (a tag, for instance).
template <Described R>
void write_members(Writer& w, const R& r) {
    detail::for_each_field<R>([&](const auto& f, std::size_t) {
        using F = typename std::decay_t<decltype(f)>::type;
        const F& value = r.*(f.member);
        if constexpr (detail::is_optional<F>::value) {
            if (!value.has_value()) {
                if ((f.flags & kNullWhenAbsent) != 0) {
                    w.key(f.key);
                    w.null();
                }
                return;
            }
        }
        w.key(f.key);
        Codec<F>::write(w, value);
    });
}

template <Described R>
void write_record(Writer& w, const R& r) {
    w.begin_object();
    write_members(w, r);
    w.end_object();
}

template <Described R>
struct Codec<R> {
    static bool read(const Value& v, R& out, ReadContext& cx) { return read_record(v, out, cx); }
    static void write(Writer& w, const R& r) { write_record(w, r); }
};

// Value form: reads a T from an already parsed value (a command argument, for instance).
template <typename T>
Result<T> read_value(const Value& v) {
    ReadContext cx(Form::value);
    T out{};
    if (!Codec<T>::read(v, out, cx)) {
        return Error{cx.error()};
    }
    return out;
}

// Text form: parses `text` (see parse()) and reads a T from it.
template <typename T>
Result<T> read_text(std::string_view text) {
    Result<Value> parsed = parse(text);
    if (!parsed) {
        return Error{parsed.error()};
    }
    ReadContext cx(Form::text, text);
    T out{};
    if (!Codec<T>::read(*parsed, out, cx)) {
        return Error{cx.error()};
    }
    return out;
}

// The JSON text of any value with a Codec.
template <typename T>
std::string to_text(const T& value, Style style = Style::compact) {
    Writer w(style);
    Codec<T>::write(w, value);
    return std::move(w).take();
}

// The same as a Value, to place inside a built result. Null when the written text cannot be
// parsed back (nesting deeper than kMaxDepth).
template <typename T>
Value to_value(const T& value) {
    return parse(to_text(value)).value_or(Value());
}

}  // namespace pondrik::json
