#include "session_logger/session_record.h"

#include <array>
#include <limits>
#include <tuple>
#include <utility>

#include "json/flat_object.h"

namespace pondrik {

using namespace std::string_view_literals;

namespace {

// Indexed like the alternatives of SessionRecord::Kind.
constexpr std::array<std::string_view, 8> kTags = {
    "activity",    "pomodoro",  "break-start", "break-end",
    "pause-start", "pause-end", "reflection",  "intent",
};

// In the array form every member must be given except the trailing ones that have a default
// (`redacted` of an activity, `kind` of an intent); optional texts are given as null.
constexpr std::array<std::size_t, 8> kMinArrayMembers = {6, 6, 3, 3, 2, 1, 5, 5};

using R = SessionRecord;

void write_optional_text(json::Writer& w, std::string_view key,
                         const std::optional<std::string>& text) {
    w.key(key);
    if (text) {
        w.string(*text);
    } else {
        w.null();
    }
}

}  // namespace

namespace json {

using json::field;

template <>
struct Record<R::Activity> {
    static constexpr std::string_view name = "Activity";
    static constexpr auto fields = std::make_tuple(
        field("ts", &R::Activity::ts, kRequired), field("state", &R::Activity::state, kRequired),
        field("bundle_id", &R::Activity::bundle_id, kNullWhenAbsent),
        field("window_title", &R::Activity::window_title, kNullWhenAbsent),
        field("browser_url", &R::Activity::browser_url, kNullWhenAbsent),
        field("music", &R::Activity::music, kRequired), field("redacted", &R::Activity::redacted));
};

template <>
struct Record<R::Pomodoro> {
    static constexpr std::string_view name = "Pomodoro";
    static constexpr auto fields =
        std::make_tuple(field("ts", &R::Pomodoro::ts, kRequired),
                        field("start_ts", &R::Pomodoro::start_ts, kRequired),
                        field("duration_secs", &R::Pomodoro::duration_secs, kRequired),
                        field("primary_state", &R::Pomodoro::primary_state, kRequired),
                        field("pomodoro_number", &R::Pomodoro::pomodoro_number, kRequired),
                        field("focus_mode", &R::Pomodoro::focus_mode));
};

template <>
struct Record<R::BreakStart> {
    static constexpr std::string_view name = "BreakStart";
    static constexpr auto fields =
        std::make_tuple(field("ts", &R::BreakStart::ts, kRequired),
                        field("pomodoro_number", &R::BreakStart::pomodoro_number, kRequired),
                        field("pre_break_state", &R::BreakStart::pre_break_state, kRequired));
};

template <>
struct Record<R::BreakEnd> {
    static constexpr std::string_view name = "BreakEnd";
    static constexpr auto fields =
        std::make_tuple(field("ts", &R::BreakEnd::ts, kRequired),
                        field("pomodoro_number", &R::BreakEnd::pomodoro_number, kRequired),
                        field("duration_secs", &R::BreakEnd::duration_secs, kRequired));
};

template <>
struct Record<R::PauseStart> {
    static constexpr std::string_view name = "PauseStart";
    static constexpr auto fields = std::make_tuple(field("ts", &R::PauseStart::ts, kRequired),
                                                   field("until", &R::PauseStart::until));
};

template <>
struct Record<R::PauseEnd> {
    static constexpr std::string_view name = "PauseEnd";
    static constexpr auto fields = std::make_tuple(field("ts", &R::PauseEnd::ts, kRequired));
};

template <>
struct Record<R::Reflection> {
    static constexpr std::string_view name = "Reflection";
    static constexpr auto fields =
        std::make_tuple(field("ts", &R::Reflection::ts, kRequired),
                        field("pattern", &R::Reflection::pattern, kRequired),
                        field("category", &R::Reflection::category, kRequired),
                        field("duration_secs", &R::Reflection::duration_secs, kRequired),
                        field("rating", &R::Reflection::rating, kRequired));
};

template <>
struct Record<R::Intent> {
    static constexpr std::string_view name = "Intent";
    static constexpr auto fields =
        std::make_tuple(field("ts", &R::Intent::ts, kRequired),
                        field("pomodoro_number", &R::Intent::pomodoro_number, kRequired),
                        field("elapsed_secs", &R::Intent::elapsed_secs, kRequired),
                        field("text", &R::Intent::text, kRequired),
                        field("primary_state", &R::Intent::primary_state, kRequired),
                        field("kind", &R::Intent::kind));
};

}  // namespace json

namespace {

// The tag's value: a string naming one of the eight kinds, nothing else.
bool read_tag(const json::Value& v, std::size_t& index, json::ReadContext& cx) {
    if (!v.is_string()) {
        return json::fail_type(cx, v, "a record type");
    }
    for (std::size_t i = 0; i < kTags.size(); ++i) {
        if (kTags[i] == v.text()) {
            index = i;
            return true;
        }
    }
    return cx.fail(v, "unknown record type " + json::describe(v));
}

// Reads the kind at `index` from an object (the tag member among the others, ignored as an
// unknown key) or from the array of the kind's members.
template <std::size_t I = 0>
bool read_kind(std::size_t index, const json::Value& members, SessionRecord::Kind& out,
               json::ReadContext& cx) {
    if constexpr (I < std::variant_size_v<SessionRecord::Kind>) {
        if (index != I) {
            return read_kind<I + 1>(index, members, out, cx);
        }
        std::variant_alternative_t<I, SessionRecord::Kind> kind;
        if (!json::read_record(members, kind, cx)) {
            return false;
        }
        out = std::move(kind);
        return true;
    } else {
        return false;
    }
}

// The quick reading of a plain line: each reader takes exactly the values that the member's codec
// takes, and answers false for anything else, which sends the line to the general reader.
bool read_flat(const json::FlatScalar& v, std::string& out) {
    if (v.kind != json::FlatScalar::Kind::string) {
        return false;
    }
    if (v.flag) {
        out = json::flat_string(v);
    } else {
        out.assign(v.raw);
    }
    return true;
}

bool read_flat(const json::FlatScalar& v, std::optional<std::string>& out) {
    if (v.kind == json::FlatScalar::Kind::null) {
        out.reset();
        return true;
    }
    if (!out) {
        out.emplace();
    }
    return read_flat(v, *out);
}

bool read_flat(const json::FlatScalar& v, bool& out) {
    if (v.kind != json::FlatScalar::Kind::boolean) {
        return false;
    }
    out = v.flag;
    return true;
}

template <json::UnsignedInt T>
bool read_flat(const json::FlatScalar& v, T& out) {
    // "-0" too is refused by the codec.
    if (v.kind != json::FlatScalar::Kind::integer || v.negative ||
        v.magnitude > std::numeric_limits<T>::max()) {
        return false;
    }
    out = static_cast<T>(v.magnitude);
    return true;
}

template <typename E, std::size_t N>
bool read_flat_enum(const json::FlatScalar& v, const std::array<std::string_view, N>& ids, E& out) {
    if (v.kind != json::FlatScalar::Kind::string) {
        return false;
    }
    const std::optional<E> value =
        json::enum_from_id<E>(ids, v.flag ? std::string_view(json::flat_string(v)) : v.raw);
    if (!value) {
        return false;
    }
    out = *value;
    return true;
}

bool read_flat(const json::FlatScalar& v, AnimationState& out) {
    return read_flat_enum(v, kAnimationStateNames, out);
}

bool read_flat(const json::FlatScalar& v, IntentKind& out) {
    return read_flat_enum(v, kIntentKindNames, out);
}

// Like json::read_record in the text form, keys in document order, unknown keys skipped. Every
// member of `k` is either read or set to its default, so `k` may hold an earlier record, whose
// texts then keep their buffers.
template <typename K>
bool read_flat_record(const json::FlatObject& object, K& k) {
    static const K kDefaults{};
    std::array<bool, json::detail::field_count<K>()> seen{};
    for (std::size_t m = 0; m < object.size; ++m) {
        const json::FlatMember& member = object.members[m];
        bool known = false;
        bool ok = true;
        json::detail::for_each_field<K>([&](const auto& f, std::size_t i) {
            if (!known && f.key == member.key) {
                known = true;
                ok = !seen[i] && read_flat(member.value, k.*(f.member));
                seen[i] = true;
            }
        });
        if (!ok) {
            return false;
        }
    }
    bool complete = true;
    json::detail::for_each_field<K>([&](const auto& f, std::size_t i) {
        if (seen[i]) {
            return;
        }
        if ((f.flags & json::kRequired) != 0) {
            complete = false;
        } else {
            k.*(f.member) = kDefaults.*(f.member);
        }
    });
    return complete;
}

template <std::size_t I = 0>
bool read_flat_kind(std::size_t index, const json::FlatObject& object, SessionRecord::Kind& out) {
    if constexpr (I < std::variant_size_v<SessionRecord::Kind>) {
        if (index != I) {
            return read_flat_kind<I + 1>(index, object, out);
        }
        // From a value: g++ holds that the alternatives, with their member initialisers, are not
        // default-constructible for emplace<I>() alone.
        using Alternative = std::variant_alternative_t<I, SessionRecord::Kind>;
        if (out.index() != I) {
            out.template emplace<I>(Alternative{});
        }
        return read_flat_record(object, std::get<I>(out));
    } else {
        return false;
    }
}

}  // namespace

std::string_view to_name(IntentKind kind) {
    return kIntentKindNames[static_cast<std::size_t>(kind)];
}

std::string_view SessionRecord::tag() const {
    return kTags[kind.index()];
}

const std::string& SessionRecord::ts() const {
    return std::visit([](const auto& k) -> const std::string& { return k.ts; }, kind);
}

void SessionRecord::write_json(json::Writer& w) const {
    w.begin_object();
    w.key("type");
    w.string(tag());
    std::visit(
        [&w](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Activity>) {
                // `redacted` is left out while false, unlike every other member.
                w.key("ts");
                w.string(k.ts);
                w.key("state");
                w.string(to_name(k.state));
                write_optional_text(w, "bundle_id", k.bundle_id);
                write_optional_text(w, "window_title", k.window_title);
                write_optional_text(w, "browser_url", k.browser_url);
                w.key("music");
                w.boolean(k.music);
                if (k.redacted) {
                    w.key("redacted");
                    w.boolean(true);
                }
            } else {
                json::write_members(w, k);
            }
        },
        kind);
    w.end_object();
}

namespace {

void append_optional_text(std::string& out, const std::optional<std::string>& text) {
    if (text) {
        json::append_quoted(out, *text);
    } else {
        out += "null"sv;
    }
}

// The compact text that write_json gives an activity record, written straight into `out`: day
// files are almost all activity lines, and a sweep over two years writes millions of them.
void append_activity(std::string& out, const SessionRecord::Activity& k) {
    out += R"({"type":"activity","ts":)"sv;
    json::append_quoted(out, k.ts);
    out += R"(,"state":)"sv;
    json::append_quoted(out, to_name(k.state));
    out += R"(,"bundle_id":)"sv;
    append_optional_text(out, k.bundle_id);
    out += R"(,"window_title":)"sv;
    append_optional_text(out, k.window_title);
    out += R"(,"browser_url":)"sv;
    append_optional_text(out, k.browser_url);
    out += k.music ? R"(,"music":true)"sv : R"(,"music":false)"sv;
    if (k.redacted) {
        out += R"(,"redacted":true)"sv;
    }
    out.push_back('}');
}

}  // namespace

void SessionRecord::serialize(std::string& out) const {
    if (const Activity* activity = get_if<Activity>()) {
        append_activity(out, *activity);
        return;
    }
    json::Writer w(json::Style::compact);
    write_json(w);
    out += w.text();
}

std::string SessionRecord::serialize() const {
    std::string out;
    serialize(out);
    return out;
}

bool SessionRecord::read_json(const json::Value& v, SessionRecord& out, json::ReadContext& cx) {
    std::size_t index = 0;
    if (v.is_object()) {
        const json::Member* tag = nullptr;
        for (const json::Member& m : v.members()) {
            if (m.key != "type") {
                continue;
            }
            if (tag != nullptr) {
                return cx.fail_at(m.key_offset, "duplicate field `type`");
            }
            tag = &m;
        }
        if (tag == nullptr) {
            return cx.fail(v, "missing field `type`");
        }
        return read_tag(tag->value, index, cx) && read_kind(index, v, out.kind, cx);
    }
    if (v.is_array()) {
        const auto& elements = v.elements();
        if (elements.empty()) {
            return cx.fail(v, "missing field `type`");
        }
        if (!read_tag(elements.front(), index, cx)) {
            return false;
        }
        const std::size_t given = elements.size() - 1;
        if (given < kMinArrayMembers[index]) {
            return cx.fail(v, "invalid length " + std::to_string(given) + ", expected at least " +
                                  std::to_string(kMinArrayMembers[index]) + " members of " +
                                  std::string(kTags[index]));
        }
        json::Value members =
            json::Value::array(std::vector<json::Value>(elements.begin() + 1, elements.end()));
        members.set_offset(v.offset());
        return read_kind(index, members, out.kind, cx);
    }
    return json::fail_type(cx, v, "a session record (object or array)");
}

bool SessionRecord::read_plain_line(std::string_view line, SessionRecord& out) {
    json::FlatObject object;
    if (!json::scan_flat_object(line, object)) {
        return false;
    }
    const json::FlatScalar* tag = nullptr;
    for (std::size_t m = 0; m < object.size; ++m) {
        if (object.members[m].key == "type") {
            if (tag != nullptr) {
                return false;
            }
            tag = &object.members[m].value;
        }
    }
    std::size_t index = 0;
    return tag != nullptr && read_flat_enum(*tag, kTags, index) &&
           read_flat_kind(index, object, out.kind);
}

std::optional<SessionRecord> SessionRecord::read_plain_line(std::string_view line) {
    SessionRecord record;
    if (!read_plain_line(line, record)) {
        return std::nullopt;
    }
    return record;
}

Result<SessionRecord> SessionRecord::deserialize(std::string_view line) {
    SessionRecord record;
    if (read_plain_line(line, record)) {
        return record;
    }
    Result<json::Value> parsed = json::parse(line);
    if (!parsed) {
        return Error{parsed.error()};
    }
    json::ReadContext cx(json::Form::text, line);
    record = SessionRecord{PauseEnd{}};
    if (!read_json(*parsed, record, cx)) {
        return Error{cx.error()};
    }
    return record;
}

}  // namespace pondrik
