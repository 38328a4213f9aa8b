#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pondrik::json {

enum class Type { null, boolean, number, string, array, object };

struct Member;

// A parsed JSON value that loses nothing the typed readers need: object members stay in document
// order with repeated keys kept (so a reader can refuse a known key that stands twice), and a
// number keeps its text as written (so "1800.0", "-0" and integers beyond 64 bits stay
// distinguishable). Values can also be built in code, e.g. for command results.
class Value {
public:
    // Offset used when a value was not parsed from text.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // The special members are defined after Member, which the members_ vector needs complete.
    Value();  // null
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    static Value null();
    static Value boolean(bool b);
    // `raw` must be the text of a JSON number ("12", "-3.5e2"); the writer copies it unchanged.
    static Value number(std::string raw);
    static Value number(std::uint64_t n);
    static Value number(std::int64_t n);
    static Value string(std::string s);
    static Value array(std::vector<Value> elements = {});
    static Value object();
    static Value object(std::vector<Member> members);

    Type type() const { return type_; }
    bool is_null() const { return type_ == Type::null; }
    bool is_bool() const { return type_ == Type::boolean; }
    bool is_number() const { return type_ == Type::number; }
    bool is_string() const { return type_ == Type::string; }
    bool is_array() const { return type_ == Type::array; }
    bool is_object() const { return type_ == Type::object; }

    // Only for booleans.
    bool as_bool() const { return bool_; }
    // A string's content, or a number's text as written; empty for other types.
    const std::string& text() const { return text_; }

    // Elements of an array (empty for other types).
    const std::vector<Value>& elements() const { return elements_; }
    std::vector<Value>& elements() { return elements_; }
    // Members of an object in document order, repeated keys included (empty for other types).
    const std::vector<Member>& members() const { return members_; }
    std::vector<Member>& members() { return members_; }

    // The first member named `key` (exact byte comparison), or nullptr. Also nullptr for
    // non-objects.
    const Value* find(std::string_view key) const;

    // Appends to an array / object; the value must already be of that type.
    Value& push_back(Value element);
    Value& add(std::string key, Value value);

    // For parsed values: the number of bytes of the source text consumed when the value was
    // complete (for a container, through its closing bracket); npos for values built in code.
    // Readers turn it into a line and column for their error texts.
    std::size_t offset() const { return offset_; }
    void set_offset(std::size_t offset) { offset_ = offset; }

    // Structural equality: same type, same members in the same order, numbers by their text.
    // Offsets are ignored.
    friend bool operator==(const Value& a, const Value& b);

private:
    Type type_ = Type::null;
    bool bool_ = false;
    std::string text_;
    std::vector<Value> elements_;
    std::vector<Member> members_;
    std::size_t offset_ = npos;
};

struct Member {
    std::string key;
    Value value;
    // Bytes of the source consumed through the key's closing quote; npos when built in code.
    std::size_t key_offset = Value::npos;
};

bool operator==(const Member& a, const Member& b);

inline Value::Value() = default;
inline Value::Value(const Value&) = default;
inline Value::Value(Value&&) noexcept = default;
inline Value& Value::operator=(const Value&) = default;
inline Value& Value::operator=(Value&&) noexcept = default;
inline Value::~Value() = default;
inline Value Value::null() {
    return Value();
}
inline Value Value::object() {
    return object(std::vector<Member>{});
}

// Name of a type for messages: "null", "boolean", "number", "string", "array", "object".
std::string_view type_name(Type type);

}  // namespace pondrik::json
