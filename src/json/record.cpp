#include "json/record.h"

#include <charconv>

namespace pondrik::json {

namespace {

bool is_integer_text(const std::string& t) {
    return t.find_first_of(".eE") == std::string::npos;
}

}  // namespace

bool ReadContext::fail_at(std::size_t offset, std::string message) {
    if (error_.empty()) {
        error_ = std::move(message);
        if (form_ == Form::text) {
            error_ += position_suffix(source_, offset);
        }
    }
    return false;
}

std::string describe(const Value& v) {
    switch (v.type()) {
        case Type::null:
            return "null";
        case Type::boolean:
            return v.as_bool() ? "boolean `true`" : "boolean `false`";
        case Type::number:
            return (is_integer_text(v.text()) ? "integer `" : "floating point `") + v.text() + "`";
        case Type::string: {
            std::string out = "string ";
            append_quoted(out, v.text());
            return out;
        }
        case Type::array:
            return "array";
        case Type::object:
            return "object";
    }
    return "value";
}

bool fail_type(ReadContext& cx, const Value& found, std::string_view wanted) {
    return cx.fail(found, "invalid type: " + describe(found) + ", expected " + std::string(wanted));
}

bool read_unsigned(const Value& v, std::uint64_t& out, ReadContext& cx, std::string_view wanted) {
    if (!v.is_number() || !is_integer_text(v.text())) {
        return fail_type(cx, v, wanted);
    }
    const std::string& t = v.text();
    if (t.front() == '-') {
        return cx.fail(v, "invalid value: integer `" + t + "`, expected " + std::string(wanted));
    }
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    if (ec != std::errc() || end != t.data() + t.size()) {
        return cx.fail(
            v, "invalid type: integer `" + t + "` beyond 64 bits, expected " + std::string(wanted));
    }
    return true;
}

bool read_signed(const Value& v, std::int64_t& out, ReadContext& cx, std::string_view wanted) {
    if (!v.is_number() || !is_integer_text(v.text())) {
        return fail_type(cx, v, wanted);
    }
    const std::string& t = v.text();
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    if (ec != std::errc() || end != t.data() + t.size()) {
        return cx.fail(
            v, "invalid type: integer `" + t + "` beyond 64 bits, expected " + std::string(wanted));
    }
    return true;
}

bool Codec<double>::read(const Value& v, double& out, ReadContext& cx) {
    if (!v.is_number()) {
        return fail_type(cx, v, "f64");
    }
    const std::string& t = v.text();
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    if (ec != std::errc() || end != t.data() + t.size()) {
        return cx.fail(v, "number out of range");
    }
    return true;
}

bool read_variant(const Value& v, std::span<const std::string_view> ids, std::size_t& index,
                  ReadContext& cx) {
    if (v.is_object()) {
        if (v.members().size() != 1) {
            return cx.fail(v, "expected an object with exactly one key, found " +
                                  std::to_string(v.members().size()));
        }
        const Value& payload = v.members().front().value;
        if (!payload.is_null()) {
            return fail_type(cx, payload, "unit variant");
        }
    } else if (!v.is_string()) {
        return fail_type(cx, v, "a variant id");
    }
    std::string_view name =
        v.is_object() ? std::string_view(v.members().front().key) : std::string_view(v.text());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == name) {
            index = i;
            return true;
        }
    }
    std::string message = "unknown variant `" + std::string(name) + "`, expected one of ";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        message += (i == 0 ? "`" : ", `") + std::string(ids[i]) + "`";
    }
    return cx.fail(v, message);
}

namespace detail {

std::vector<const Member*> members_in_key_order(const Value& object, bool keep_repeats) {
    std::vector<const Member*> sorted;
    sorted.reserve(object.members().size());
    for (const Member& m : object.members()) {
        sorted.push_back(&m);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Member* a, const Member* b) { return a->key < b->key; });
    if (keep_repeats) {
        return sorted;
    }
    std::vector<const Member*> unique;
    unique.reserve(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i + 1 < sorted.size() && sorted[i + 1]->key == sorted[i]->key) {
            continue;
        }
        unique.push_back(sorted[i]);
    }
    return unique;
}

}  // namespace detail

}  // namespace pondrik::json
