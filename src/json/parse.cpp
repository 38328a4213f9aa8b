#include "json/parse.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

namespace pondrik::json {

namespace {

// Walks the source for nlohmann's lexer and remembers how far it has read, which is how the
// builder learns where each value ends: the SAX callbacks themselves carry no position.
class TrackingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackingIterator() = default;
    TrackingIterator(const char* base, const char* p, std::size_t* consumed)
        : base_(base), p_(p), consumed_(consumed) {}

    const char& operator*() const {
        auto read = static_cast<std::size_t>(p_ - base_) + 1;
        if (read > *consumed_) {
            *consumed_ = read;
        }
        return *p_;
    }
    TrackingIterator& operator++() {
        ++p_;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator old = *this;
        ++p_;
        return old;
    }
    friend bool operator==(const TrackingIterator& a, const TrackingIterator& b) {
        return a.p_ == b.p_;
    }

private:
    const char* base_ = nullptr;
    const char* p_ = nullptr;
    std::size_t* consumed_ = nullptr;
};

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    Builder(std::string_view text, const std::size_t* consumed)
        : text_(text), consumed_(consumed) {}

    bool null() override { return put(Value()); }
    bool boolean(bool val) override { return put(Value::boolean(val)); }
    bool number_integer(number_integer_t) override { return put_number(); }
    bool number_unsigned(number_unsigned_t) override { return put_number(); }
    bool number_float(number_float_t, const string_t&) override { return put_number(); }
    bool string(string_t& val) override { return put(Value::string(std::move(val))); }
    bool binary(binary_t&) override { return fail("binary values are not JSON", *consumed_); }

    bool start_object(std::size_t) override { return open(Value::object()); }
    bool key(string_t& val) override {
        pending_key_ = std::move(val);
        pending_key_offset_ = *consumed_;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        // nlohmann's text reads "[json.exception.parse_error.101] parse error at line 1, column 2:
        // syntax error while parsing value - invalid literal; last read: 'x'"; keep the part after
        // the position and put our own position at the end, like every other reader error.
        std::string what = ex.what();
        auto colon = what.find(": ");
        std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
        if (detail.rfind("syntax error while parsing value - ", 0) == 0) {
            detail.erase(0, std::string_view("syntax error while parsing value - ").size());
        }
        const auto* pe = dynamic_cast<const nlohmann::detail::parse_error*>(&ex);
        std::size_t at = pe != nullptr ? pe->byte : *consumed_;
        // A fault found on reading a line break belongs to the line that the break ends.
        if (at > 0 && at <= text_.size() && text_[at - 1] == '\n') {
            --at;
        }
        return fail(detail, at);
    }

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    Value take() { return std::move(root_); }

private:
    bool fail(std::string message, std::size_t offset) {
        if (error_.empty()) {
            error_ = std::move(message) + position_suffix(text_, offset);
        }
        return false;
    }

    Value* insert(Value v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Value& parent = *stack_.back();
        if (parent.is_array()) {
            return &parent.push_back(std::move(v));
        }
        parent.members().push_back(
            Member{std::move(pending_key_), std::move(v), pending_key_offset_});
        return &parent.members().back().value;
    }

    bool put(Value v) {
        v.set_offset(*consumed_);
        insert(std::move(v));
        return true;
    }

    bool put_number() {
        // The lexer has read one character past the number unless the input ended there.
        std::size_t end = std::min(*consumed_, text_.size());
        if (end > 0 && !is_number_char(text_[end - 1])) {
            --end;
        }
        std::size_t start = end;
        while (start > 0 && is_number_char(text_[start - 1])) {
            --start;
        }
        Value v = Value::number(std::string(text_.substr(start, end - start)));
        v.set_offset(end);
        insert(std::move(v));
        return true;
    }

    bool open(Value container) {
        if (static_cast<int>(stack_.size()) >= kMaxDepth) {
            return fail("recursion limit exceeded", *consumed_);
        }
        // Containers of the stack are never moved while they are open: only the innermost one
        // grows, so the pointers to the outer ones stay valid.
        stack_.push_back(insert(std::move(container)));
        return true;
    }

    bool close() {
        stack_.back()->set_offset(*consumed_);
        stack_.pop_back();
        return true;
    }

    std::string_view text_;
    const std::size_t* consumed_;
    Value root_;
    std::vector<Value*> stack_;
    std::string pending_key_;
    std::size_t pending_key_offset_ = Value::npos;
    std::string error_;
};

}  // namespace

std::string position_suffix(std::string_view text, std::size_t offset) {
    if (offset == Value::npos) {
        return {};
    }
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return " at line " + std::to_string(line) + " column " + std::to_string(offset - line_start);
}

Result<Value> parse(std::string_view text) {
    // nlohmann's lexer skips a byte-order mark silently; a stored file must not begin with one.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        return Error{"byte-order mark is not allowed" + position_suffix(text, 1)};
    }
    std::size_t consumed = 0;
    Builder builder(text, &consumed);
    TrackingIterator first(text.data(), text.data(), &consumed);
    TrackingIterator last(text.data(), text.data() + text.size(), &consumed);
    bool ok = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json,
                                        /*strict=*/true, /*ignore_comments=*/false);
    if (!ok || builder.failed()) {
        return Error{builder.failed() ? builder.error()
                                      : "invalid JSON" + position_suffix(text, consumed)};
    }
    return builder.take();
}

}  // namespace pondrik::json
