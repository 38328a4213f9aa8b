#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.h"
#include "json/value.h"
#include "json/writer.h"

namespace pondrik {

// One request as the tools that drive the dispatcher without a page read it, one JSON object per
// line: {"cmd": NAME, "args": {...}}, "args" optional.
struct RequestLine {
    std::string cmd;
    std::optional<json::Value> args;

    // The call's argument text: "args" as written, "{}" when left out.
    std::string args_json() const { return args ? json::write(*args) : "{}"; }
};

template <>
struct json::Record<RequestLine> {
    static constexpr std::string_view name = "Request";
    static constexpr auto fields = std::make_tuple(json::field("cmd", &RequestLine::cmd, kRequired),
                                                   json::field("args", &RequestLine::args));
};

}  // namespace pondrik
