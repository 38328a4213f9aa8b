#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "json/value.h"
#include "result.h"

namespace pondrik::json {

// Deepest nesting of arrays and objects that parse() accepts.
inline constexpr int kMaxDepth = 127;

// Parses one JSON value (RFC 8259) from UTF-8 text. Only white space may follow the value; a
// byte-order mark, comments, invalid UTF-8 inside strings and nesting deeper than kMaxDepth are
// errors. Error texts end with " at line L column C" (1-based line, byte column).
Result<Value> parse(std::string_view text);

// " at line L column C" for the point where `offset` bytes of `text` have been consumed; empty
// when offset is Value::npos. Shared by every reader that reports positions.
std::string position_suffix(std::string_view text, std::size_t offset);

}  // namespace pondrik::json
