#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace pondrik {

// An unbounded queue of text lines from one sender thread to one receiver, with a timed receive.
// Either side may leave: the receiver then sees the queue closed once it is empty, the sender sees
// its sends fail.
class LineQueue {
public:
    enum class Status { line, timed_out, closed };

    // False when the receiver has left.
    bool send(std::string line);
    void close_sender();

    // Waits up to `timeout` for the next line.
    Status receive(std::chrono::milliseconds timeout, std::string& line);
    void close_receiver();

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> lines_;
    bool sender_gone_ = false;
    bool receiver_gone_ = false;
};

}  // namespace pondrik
