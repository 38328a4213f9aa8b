#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pondrik {

// One background thread that runs tasks one at a time in the order they were posted, so that work
// handed to it keeps its order. The thread starts with the first task.
//
// Thread safety: post may be called from any thread. A task must not throw; one that does is
// reported on standard error and dropped, and the lane goes on with the next.
class WorkerLane {
public:
    WorkerLane() = default;
    // Drops the tasks that have not started and waits for the running one to finish.
    ~WorkerLane();
    WorkerLane(const WorkerLane&) = delete;
    WorkerLane& operator=(const WorkerLane&) = delete;

    void post(std::function<void()> task);

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

// The lanes on which the pages' slow commands run, away from the main loop. Language-model
// commands wait for the companion (up to its timeout), so they have a lane of their own and cannot
// hold up the commands that only read day files or write a picture.
struct CommandWorkers {
    WorkerLane language_model;
    WorkerLane files;
};

}  // namespace pondrik
