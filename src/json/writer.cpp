#include "json/writer.h"

#include <charconv>
#include <cmath>

#include "json/plain_word.h"

namespace pondrik::json {

void append_quoted(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    // Runs of characters that stand as they are go out whole: most texts hold no character
    // to escape at all.
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        while (s.size() - i >= 8 && is_plain_word(s.data() + i)) {
            i += 8;
        }
        if (i == s.size()) {
            break;
        }
        const auto u = static_cast<unsigned char>(s[i]);
        if (u >= 0x20 && u != '"' && u != '\\') {
            continue;
        }
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (u) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += "\\u00";
                out.push_back(kHex[u >> 4]);
                out.push_back(kHex[u & 0xF]);
        }
    }
    out.append(s.data() + run, s.size() - run);
    out.push_back('"');
}

void Writer::newline() {
    out_.push_back('\n');
    out_.append(2 * has_items_.size(), ' ');
}

void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (has_items_.empty()) {
        return;
    }
    if (has_items_.back()) {
        out_.push_back(',');
    }
    has_items_.back() = true;
    if (style_ == Style::indented) {
        newline();
    }
}

void Writer::begin_object() {
    before_value();
    out_.push_back('{');
    has_items_.push_back(false);
}

void Writer::begin_array() {
    before_value();
    out_.push_back('[');
    has_items_.push_back(false);
}

void Writer::close(char bracket) {
    bool had_items = has_items_.back();
    has_items_.pop_back();
    if (had_items && style_ == Style::indented) {
        newline();
    }
    out_.push_back(bracket);
}

void Writer::end_object() {
    close('}');
}

void Writer::end_array() {
    close(']');
}

void Writer::key(std::string_view name) {
    before_value();
    append_quoted(out_, name);
    out_ += style_ == Style::indented ? ": " : ":";
    after_key_ = true;
}

void Writer::null() {
    before_value();
    out_ += "null";
}

void Writer::boolean(bool b) {
    before_value();
    out_ += b ? "true" : "false";
}

void Writer::string(std::string_view s) {
    before_value();
    append_quoted(out_, s);
}

void Writer::number(std::uint64_t n) {
    before_value();
    out_ += std::to_string(n);
}

void Writer::number(std::int64_t n) {
    before_value();
    out_ += std::to_string(n);
}

void Writer::number(double d) {
    if (!std::isfinite(d)) {
        null();
        return;
    }
    before_value();
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    std::string_view text(buf, static_cast<std::size_t>(end - buf));
    out_ += text;
    if (text.find_first_of(".eE") == std::string_view::npos) {
        out_ += ".0";
    }
}

void Writer::raw_number(std::string_view raw) {
    before_value();
    out_ += raw;
}

void Writer::value(const Value& v) {
    switch (v.type()) {
        case Type::null:
            null();
            break;
        case Type::boolean:
            boolean(v.as_bool());
            break;
        case Type::number:
            raw_number(v.text());
            break;
        case Type::string:
            string(v.text());
            break;
        case Type::array:
            begin_array();
            for (const Value& e : v.elements()) {
                value(e);
            }
            end_array();
            break;
        case Type::object:
            begin_object();
            for (const Member& m : v.members()) {
                key(m.key);
                value(m.value);
            }
            end_object();
            break;
    }
}

std::string write(const Value& v, Style style) {
    Writer w(style);
    w.value(v);
    return std::move(w).take();
}

}  // namespace pondrik::json
