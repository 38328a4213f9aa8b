#include "llm/line_queue.h"

namespace pondrik {

LineQueue::Sent LineQueue::send(std::string line) {
    {
        std::lock_guard lock(mutex_);
        if (receiver_gone_) {
            return Sent::receiver_gone;
        }
        if (lines_.size() >= max_lines_ || line.size() > max_bytes_ - bytes_) {
            return Sent::full;
        }
        bytes_ += line.size();
        lines_.push_back(std::move(line));
    }
    ready_.notify_one();
    return Sent::queued;
}

void LineQueue::close_sender(bool discard) {
    {
        std::lock_guard lock(mutex_);
        sender_gone_ = true;
        if (discard) {
            lines_.clear();
            bytes_ = 0;
        }
    }
    ready_.notify_all();
}

LineQueue::Status LineQueue::receive(std::chrono::milliseconds timeout, std::string& line) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, timeout, [this] { return !lines_.empty() || sender_gone_; })) {
        return Status::timed_out;
    }
    if (lines_.empty()) {
        return Status::closed;
    }
    line = std::move(lines_.front());
    lines_.pop_front();
    bytes_ -= line.size();
    return Status::line;
}

void LineQueue::close_receiver() {
    std::lock_guard lock(mutex_);
    receiver_gone_ = true;
    lines_.clear();
    bytes_ = 0;
}

}  // namespace pondrik
