#pragma once

#include <functional>
#include <future>
#include <type_traits>

namespace pondrik {

// The thread that runs the GLib main loop, where every window, webview and dialog lives.
// GTK-free: uses GLib's default main context only.
class MainThread {
public:
    // Declares the calling thread the main thread. Called once by the application at start, before
    // the loop runs. Until then no thread is the main thread and post() only queues.
    static void set_current();
    static bool is_current();

    // Runs fn on the main loop: at once when called on the main thread, else queued (in call order)
    // for a later turn of the loop. Never runs fn on the calling background thread.
    static void post(std::function<void()> fn);

    // Runs fn on the main loop and waits for its result. Must not be called while the main loop
    // cannot run (from the main thread it simply calls fn).
    template <class F>
    static auto call(F&& fn) -> std::invoke_result_t<F> {
        if (is_current()) {
            return fn();
        }
        using R = std::invoke_result_t<F>;
        auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(fn));
        auto result = task->get_future();
        post([task] { (*task)(); });
        return result.get();
    }
};

}  // namespace pondrik
