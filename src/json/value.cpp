#include "json/value.h"

#include <utility>

namespace pondrik::json {

Value Value::boolean(bool b) {
    Value v;
    v.type_ = Type::boolean;
    v.bool_ = b;
    return v;
}

Value Value::number(std::string raw) {
    Value v;
    v.type_ = Type::number;
    v.text_ = std::move(raw);
    return v;
}

Value Value::number(std::uint64_t n) {
    return number(std::to_string(n));
}

Value Value::number(std::int64_t n) {
    return number(std::to_string(n));
}

Value Value::string(std::string s) {
    Value v;
    v.type_ = Type::string;
    v.text_ = std::move(s);
    return v;
}

Value Value::array(std::vector<Value> elements) {
    Value v;
    v.type_ = Type::array;
    v.elements_ = std::move(elements);
    return v;
}

Value Value::object(std::vector<Member> members) {
    Value v;
    v.type_ = Type::object;
    v.members_ = std::move(members);
    return v;
}

const Value* Value::find(std::string_view key) const {
    for (const Member& m : members_) {
        if (m.key == key) {
            return &m.value;
        }
    }
    return nullptr;
}

Value& Value::push_back(Value element) {
    elements_.push_back(std::move(element));
    return elements_.back();
}

Value& Value::add(std::string key, Value value) {
    members_.push_back(Member{std::move(key), std::move(value)});
    return members_.back().value;
}

bool operator==(const Value& a, const Value& b) {
    return a.type_ == b.type_ && a.bool_ == b.bool_ && a.text_ == b.text_ &&
           a.elements_ == b.elements_ && a.members_ == b.members_;
}

bool operator==(const Member& a, const Member& b) {
    return a.key == b.key && a.value == b.value;
}

std::string_view type_name(Type type) {
    switch (type) {
        case Type::null:
            return "null";
        case Type::boolean:
            return "boolean";
        case Type::number:
            return "number";
        case Type::string:
            return "string";
        case Type::array:
            return "array";
        case Type::object:
            return "object";
    }
    return "value";
}

}  // namespace pondrik::json
