#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace pondrik {

// A bounded queue of text lines from one sender thread to one receiver, with a timed receive.
// Either side may leave: the receiver then sees the queue closed once it is empty, the sender sees
// its sends fail. A send that would pass the bounds is refused and keeps nothing.
class LineQueue {
public:
    enum class Status { line, timed_out, closed };
    enum class Sent { queued, receiver_gone, full };

    LineQueue(std::size_t max_lines, std::size_t max_bytes)
        : max_lines_(max_lines), max_bytes_(max_bytes) {}

    Sent send(std::string line);
    // `discard`: the receiver sees the queue closed at once, without the lines still waiting.
    void close_sender(bool discard = false);

    // Waits up to `timeout` for the next line.
    Status receive(std::chrono::milliseconds timeout, std::string& line);
    void close_receiver();

private:
    const std::size_t max_lines_;
    const std::size_t max_bytes_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> lines_;
    std::size_t bytes_ = 0;
    bool sender_gone_ = false;
    bool receiver_gone_ = false;
};

}  // namespace pondrik
