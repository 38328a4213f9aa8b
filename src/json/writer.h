#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace pondrik::json {

// Compact: no white space at all (day-file lines, command results, companion requests).
// Indented: two blanks per level, every member and element on its own line, ": " after a key,
// empty containers as "[]" / "{}", no newline after the last bracket (state files).
enum class Style { compact, indented };

// Streams one JSON value. Callers open and close containers and name each member with key()
// before its value; the writer places commas, line breaks and indentation.
//
//     Writer w(Style::indented);
//     w.begin_object();
//     w.key("until_secs");
//     w.number(std::int64_t{0});
//     w.end_object();
//     std::string text = std::move(w).take();
//
// Strings are escaped exactly: only '"', '\\' and U+0000..U+001F, as \b \t \n \f \r where those
// exist and \u00xx (lower-case hex) otherwise; everything else, "/", U+007F and non-ASCII
// included, is copied unchanged.
class Writer {
public:
    explicit Writer(Style style = Style::compact) : style_(style) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);

    void null();
    void boolean(bool b);
    void string(std::string_view s);
    void number(std::uint64_t n);
    void number(std::int64_t n);
    // Shortest text that reads back as the same double, with ".0" added to whole numbers;
    // non-finite values are written as null.
    void number(double d);
    // Copies the text of a JSON number unchanged.
    void raw_number(std::string_view raw);
    // Writes a parsed or built value, members in their order, numbers by their text.
    void value(const Value& v);

    const std::string& text() const { return out_; }
    std::string take() && { return std::move(out_); }

private:
    void before_value();
    void newline();
    void close(char bracket);

    Style style_;
    std::string out_;
    // One entry per open container: whether it has received an element yet.
    std::vector<bool> has_items_;
    bool after_key_ = false;
};

// Appends `s` as a JSON string literal (quotes included) with the escaping described above.
void append_quoted(std::string& out, std::string_view s);

// The text of one value.
std::string write(const Value& v, Style style = Style::compact);

}  // namespace pondrik::json
