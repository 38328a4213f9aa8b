#include "framework/process_control.h"

#include <glib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace pondrik {
namespace {

// GLib's form of an argument list; the strings stay owned by `argv`.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    return args;
}

// Read when the program loads: once an update has swapped in a new program tree, /proc/self/exe
// names the old, removed file, while a relaunch must start the new one at the same path.
const std::filesystem::path kStartExecutable = [] {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}();

}  // namespace

ErrorText spawn_detached(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
    if (argv.empty()) {
        return "nothing to start";
    }
    std::vector<char*> args = c_argv(argv);
    gchar** envp = g_get_environ();
    for (const auto& [name, value] : environment) {
        envp = g_environ_setenv(envp, name.c_str(), value.c_str(), TRUE);
    }
    GError* error = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib reaps the child itself; descriptors beyond the
    // standard three are closed in the child.
    gboolean ok = g_spawn_async(nullptr, args.data(), envp, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                nullptr, &error);
    g_strfreev(envp);
    if (!ok) {
        std::string text = error ? error->message : "cannot start " + argv[0];
        g_clear_error(&error);
        return text;
    }
    return std::nullopt;
}

ErrorText open_detached(const std::vector<std::string>& argv,
                        std::function<void(bool succeeded)> done) {
    if (argv.empty()) {
        return "nothing to start";
    }
    std::vector<char*> args = c_argv(argv);
    auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                          G_SPAWN_STDERR_TO_DEV_NULL);
    if (done) {
        flags = static_cast<GSpawnFlags>(flags | G_SPAWN_DO_NOT_REAP_CHILD);
    }
    GPid pid = 0;
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, args.data(), nullptr, flags, nullptr, nullptr, &pid, &error)) {
        std::string text = error ? error->message : "cannot start " + argv[0];
        g_clear_error(&error);
        return text;
    }
    if (done) {
        // The watch reaps the child and runs `done` once.
        g_child_watch_add_full(
            G_PRIORITY_DEFAULT, pid,
            [](GPid child, gint status, gpointer data) {
                g_spawn_close_pid(child);
                (*static_cast<std::function<void(bool)>*>(data))(
                    g_spawn_check_wait_status(status, nullptr));
            },
            new std::function<void(bool)>(std::move(done)),
            [](gpointer data) { delete static_cast<std::function<void(bool)>*>(data); });
    }
    return std::nullopt;
}

std::vector<std::string> own_command_line() {
    std::vector<std::string> argv;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < all.size()) {
        auto end = all.find('\0', start);
        if (end == std::string::npos) {
            end = all.size();
        }
        argv.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    if (argv.empty()) {
        argv.emplace_back();
    }
    if (!kStartExecutable.empty()) {
        argv[0] = kStartExecutable.string();
    }
    return argv;
}

}  // namespace pondrik
