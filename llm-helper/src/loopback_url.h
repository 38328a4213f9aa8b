#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pondrik::llm {

// A model server's base address, kept only when it names this computer: an http or https address
// whose host is 127.0.0.0/8, ::1 or "localhost", with no user name or password. The answer has no
// query, no fragment and no slash at its end, so that "/models" can be put behind it.
std::optional<std::string> loopback_base_url(std::string_view text);

// Whether a numeric address (as text, IPv6 without brackets) is a loopback address.
bool is_loopback_address(std::string_view address);

}  // namespace pondrik::llm
