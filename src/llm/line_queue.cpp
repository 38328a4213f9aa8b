#include "llm/line_queue.h"

namespace pondrik {

bool LineQueue::send(std::string line) {
    {
        std::lock_guard lock(mutex_);
        if (receiver_gone_) {
            return false;
        }
        lines_.push_back(std::move(line));
    }
    ready_.notify_one();
    return true;
}

void LineQueue::close_sender() {
    {
        std::lock_guard lock(mutex_);
        sender_gone_ = true;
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
    return Status::line;
}

void LineQueue::close_receiver() {
    std::lock_guard lock(mutex_);
    receiver_gone_ = true;
    lines_.clear();
}

}  // namespace pondrik
