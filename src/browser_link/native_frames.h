#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pondrik {

// Splits the byte stream a browser writes to a native-messaging host into its messages: each is
// a 32-bit length in the machine's byte order followed by that many bytes. Bytes may arrive in
// any pieces. A message longer than the limit is skipped as it streams by, without being kept,
// and reported once; so is an empty one. Not thread-safe.
class NativeFrameReader {
public:
    using MessageFn = std::function<void(std::string_view message)>;
    using RefusedFn = std::function<void(std::string_view why)>;

    NativeFrameReader(std::size_t max_message, MessageFn on_message, RefusedFn on_refused);

    void feed(std::string_view bytes);

    // Whether the stream ended between messages (a partial one at the end was cut short).
    bool at_boundary() const { return header_.empty() && remaining_ == 0; }

private:
    std::size_t max_message_;
    MessageFn on_message_;
    RefusedFn on_refused_;
    std::string header_;           // bytes of the length read so far
    std::uint64_t remaining_ = 0;  // body bytes still to come
    bool skipping_ = false;        // the current body is thrown away
    std::string body_;
};

}  // namespace pondrik
