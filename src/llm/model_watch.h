#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "llm/llm_helper.h"

namespace pondrik {

// Looks for the language model again on a thread of its own: every `every`, and soon after a
// feature wanted the model while it was not there (the link's on_wanted), but never twice within
// `least_gap`. A model server that starts or stops after the program is so followed, and
// `on_change` hears each change of the link's availability, on the watch's thread.
class ModelWatch {
public:
    ModelWatch(std::shared_ptr<LlmHelper> llm, std::chrono::milliseconds every,
               std::chrono::milliseconds least_gap, std::function<void(bool available)> on_change);
    // Stops the thread, waiting for a look in progress (up to the link's timeout).
    ~ModelWatch();
    ModelWatch(const ModelWatch&) = delete;
    ModelWatch& operator=(const ModelWatch&) = delete;

    // Asks for a look soon. Any thread; never blocks.
    void wake();

private:
    void run();

    std::shared_ptr<LlmHelper> llm_;
    const std::chrono::milliseconds every_;
    const std::chrono::milliseconds least_gap_;
    std::function<void(bool)> on_change_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool woken_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace pondrik
