#include "framework/worker_lane.h"

#include <exception>
#include <iostream>
#include <utility>

namespace pondrik {

WorkerLane::~WorkerLane() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(tasks_);
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    // Destroyed here, outside the lock: a task's captures may answer a call as they go.
    dropped.clear();
}

void WorkerLane::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        tasks_.push_back(std::move(task));
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { loop(); });
        }
    }
    wake_.notify_one();
}

void WorkerLane::loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (stopping_) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        try {
            task();
        } catch (const std::exception& e) {
            std::cerr << "[worker] task failed: " << e.what() << "\n";
        } catch (...) {
            std::cerr << "[worker] task failed\n";
        }
    }
}

}  // namespace pondrik
