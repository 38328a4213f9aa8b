#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "json/unit_enum.h"
#include "model/animation_state.h"
#include "result.h"

namespace pondrik {

// How an intent arose. Written as its name: "typed", "break", "distracted".
enum class IntentKind : std::uint8_t { Typed, Break, Distracted };

inline constexpr std::array<std::string_view, 3> kIntentKindNames = {"typed", "break",
                                                                     "distracted"};

std::string_view to_name(IntentKind kind);

namespace json {
template <>
struct Codec<IntentKind> : UnitEnumCodec<IntentKind, kIntentKindNames> {};
}  // namespace json

// One event of the day log, and one line of a day file. Records are plain values; their texts are
// stored exactly as given (nothing checks a timestamp's format or a text's length).
struct SessionRecord {
    // `ts` of every kind is the local time at which the record was built, RFC 3339 with the local
    // offset (now_rfc3339_local()).
    struct Activity {
        std::string ts;
        AnimationState state = AnimationState::Idle;
        std::optional<std::string> bundle_id;
        std::optional<std::string> window_title;
        std::optional<std::string> browser_url;
        bool music = false;
        bool redacted = false;
        friend bool operator==(const Activity&, const Activity&) = default;
    };
    struct Pomodoro {
        std::string ts;
        std::string start_ts;  // as the page sent it (ISO 8601, UTC)
        std::uint64_t duration_secs = 0;
        AnimationState primary_state = AnimationState::Idle;
        std::uint32_t pomodoro_number = 0;
        std::optional<std::string> focus_mode;
        friend bool operator==(const Pomodoro&, const Pomodoro&) = default;
    };
    struct BreakStart {
        std::string ts;
        std::uint32_t pomodoro_number = 0;
        AnimationState pre_break_state = AnimationState::Idle;
        friend bool operator==(const BreakStart&, const BreakStart&) = default;
    };
    struct BreakEnd {
        std::string ts;
        std::uint32_t pomodoro_number = 0;
        std::uint64_t duration_secs = 0;
        friend bool operator==(const BreakEnd&, const BreakEnd&) = default;
    };
    struct PauseStart {
        std::string ts;
        std::optional<std::string> until;  // absent for a pause until resumed
        friend bool operator==(const PauseStart&, const PauseStart&) = default;
    };
    struct PauseEnd {
        std::string ts;
        friend bool operator==(const PauseEnd&, const PauseEnd&) = default;
    };
    struct Reflection {
        std::string ts;
        std::string pattern;
        std::string category;
        std::uint64_t duration_secs = 0;
        std::string rating;
        friend bool operator==(const Reflection&, const Reflection&) = default;
    };
    struct Intent {
        std::string ts;
        std::uint32_t pomodoro_number = 0;
        std::uint64_t elapsed_secs = 0;
        std::string text;
        AnimationState primary_state = AnimationState::Idle;
        IntentKind kind = IntentKind::Typed;
        friend bool operator==(const Intent&, const Intent&) = default;
    };

    // The alternatives stand in the order of the kinds' tags below.
    using Kind = std::variant<Activity, Pomodoro, BreakStart, BreakEnd, PauseStart, PauseEnd,
                              Reflection, Intent>;

    Kind kind = Activity{};

    // The `type` tag: "activity", "pomodoro", "break-start", "break-end", "pause-start",
    // "pause-end", "reflection" or "intent".
    std::string_view tag() const;
    const std::string& ts() const;

    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(kind);
    }
    template <typename T>
    const T* get_if() const {
        return std::get_if<T>(&kind);
    }
    template <typename T>
    T* get_if() {
        return std::get_if<T>(&kind);
    }

    // Appends the record's compact JSON text (no line feed) to `out`. Cannot fail. Pure.
    void serialize(std::string& out) const;
    std::string serialize() const;

    // Reads one line's text (without its line feed). The error text says what was wrong; nothing
    // shows it to the user. Pure.
    static Result<SessionRecord> deserialize(std::string_view line);

    // The quick path of deserialize, for the lines the logger writes (one flat object): the same
    // record that deserialize reads, or none when the line takes the general reader (which
    // also words any error).
    static std::optional<SessionRecord> read_plain_line(std::string_view line);
    // The same into `out`, for readers of many lines that keep each record where it is read, or
    // that read each line into the same record (whose texts then keep their buffers); `out`
    // holds nothing of use when it answers false.
    static bool read_plain_line(std::string_view line, SessionRecord& out);

    // The same two as parts of a larger JSON text (a command's list of records, for instance).
    void write_json(json::Writer& w) const;
    static bool read_json(const json::Value& v, SessionRecord& out, json::ReadContext& cx);

    friend bool operator==(const SessionRecord&, const SessionRecord&) = default;
};

namespace json {
template <>
struct Codec<SessionRecord> {
    static bool read(const Value& v, SessionRecord& out, ReadContext& cx) {
        return SessionRecord::read_json(v, out, cx);
    }
    static void write(Writer& w, const SessionRecord& record) { record.write_json(w); }
};
}  // namespace json

}  // namespace pondrik
