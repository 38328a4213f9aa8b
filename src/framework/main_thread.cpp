#include "framework/main_thread.h"

#include <glib.h>

#include <atomic>
#include <thread>

namespace pondrik {

namespace {

std::atomic<bool> g_has_main{false};
std::thread::id g_main_id;

gboolean run_posted(gpointer data) {
    auto* fn = static_cast<std::function<void()>*>(data);
    (*fn)();
    return G_SOURCE_REMOVE;
}

void delete_posted(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void MainThread::set_current() {
    g_main_id = std::this_thread::get_id();
    g_has_main.store(true, std::memory_order_release);
}

bool MainThread::is_current() {
    return g_has_main.load(std::memory_order_acquire) && g_main_id == std::this_thread::get_id();
}

void MainThread::post(std::function<void()> fn) {
    if (is_current()) {
        fn();
        return;
    }
    // An idle source at default priority: sources of equal priority run in the order they were
    // attached, which keeps events in the order they were emitted.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_posted, new std::function<void()>(std::move(fn)),
                          delete_posted);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

}  // namespace pondrik
