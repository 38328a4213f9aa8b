#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "result.h"

namespace pondrik {

// Time limits of one transfer. A hung or trickling server ends the transfer with an error instead
// of holding the caller for ever.
struct FetchLimits {
    long connect_secs = 15;
    long total_secs = 60;
    // The transfer fails when fewer than one byte per second arrive for this long.
    long stall_secs = 30;
};

// Addresses a transfer may use: https (checked against the system's certificate trust), or plain
// http to a loopback address (127.0.0.0/8 or [::1]) for local tests. Redirects may lead to https
// only.
bool fetch_address_allowed(const std::string& url);

// Fetches `url` into memory; fails when the body exceeds `max_bytes` or the server answers with an
// error status.
Result<std::string> fetch_text(const std::string& url, const FetchLimits& limits,
                               std::size_t max_bytes);

// The last segment of the address's path, percent-decoded; empty when the address cannot be read
// or the segment would decode to a '/' or a NUL.
std::string address_file_name(const std::string& url);

// Fetches `url` into `file` (created exclusively, without following a link). `on_chunk` runs once
// per received chunk with its length and the response's Content-Length when the server sent one.
// Fails as soon as the announced or the received length exceeds `max_bytes`.
using ChunkCallback = std::function<void(std::uint64_t length, std::optional<std::uint64_t> total)>;
Result<void> fetch_to_file(const std::string& url, const std::filesystem::path& file,
                           const FetchLimits& limits, std::uint64_t max_bytes,
                           const ChunkCallback& on_chunk);

}  // namespace pondrik
