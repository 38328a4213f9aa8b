#include "llm/model_watch.h"

namespace pondrik {

ModelWatch::ModelWatch(std::shared_ptr<LlmHelper> llm, std::chrono::milliseconds every,
                       std::chrono::milliseconds least_gap,
                       std::function<void(bool available)> on_change)
    : llm_(std::move(llm)), every_(every), least_gap_(least_gap), on_change_(std::move(on_change)) {
    thread_ = std::thread([this] { run(); });
    llm_->on_wanted([this] { wake(); });
}

ModelWatch::~ModelWatch() {
    llm_->on_wanted({});
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ModelWatch::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

void ModelWatch::run() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    Clock::time_point last = Clock::now();
    for (;;) {
        // Due: the regular look, or a wanted one once the gap since the last has passed.
        auto due = [&] { return woken_ ? last + std::min(least_gap_, every_) : last + every_; };
        while (!stopping_ && Clock::now() < due()) {
            changed_.wait_until(lock, due());
        }
        if (stopping_) {
            return;
        }
        woken_ = false;
        lock.unlock();
        const bool changed = llm_->look_again();
        if (changed && on_change_) {
            on_change_(llm_->attached());
        }
        lock.lock();
        last = Clock::now();
    }
}

}  // namespace pondrik
