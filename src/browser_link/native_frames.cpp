#include "browser_link/native_frames.h"

#include <algorithm>
#include <cstring>

namespace pondrik {

NativeFrameReader::NativeFrameReader(std::size_t max_message, MessageFn on_message,
                                     RefusedFn on_refused)
    : max_message_(max_message),
      on_message_(std::move(on_message)),
      on_refused_(std::move(on_refused)) {}

void NativeFrameReader::feed(std::string_view bytes) {
    while (!bytes.empty()) {
        if (remaining_ == 0) {
            const std::size_t take = std::min(bytes.size(), sizeof(std::uint32_t) - header_.size());
            header_.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (header_.size() < sizeof(std::uint32_t)) {
                return;
            }
            std::uint32_t length = 0;
            std::memcpy(&length, header_.data(), sizeof length);
            header_.clear();
            if (length == 0) {
                on_refused_("empty message");
                continue;
            }
            remaining_ = length;
            skipping_ = length > max_message_;
            if (skipping_) {
                on_refused_("message larger than " + std::to_string(max_message_) + " bytes");
            } else {
                body_.reserve(length);
            }
            continue;
        }
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), remaining_));
        if (!skipping_) {
            body_.append(bytes.substr(0, take));
        }
        bytes.remove_prefix(take);
        remaining_ -= take;
        if (remaining_ == 0) {
            if (!skipping_) {
                on_message_(body_);
            }
            body_.clear();
            skipping_ = false;
        }
    }
}

}  // namespace pondrik
