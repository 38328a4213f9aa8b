#include "activity/now_playing.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace pondrik {
namespace {

constexpr const char* kMprisPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kMprisPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The session bus is only there when its address is known; asking GLib without one would
// start a bus of its own ("autolaunch"), which is no place to find the user's players.
bool session_bus_known() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime && std::filesystem::exists(std::string(runtime) + "/bus", ec);
}

bool list_players(GDBusConnection* bus, Clock::time_point deadline, std::set<std::string>& out) {
    const int timeout = remaining_ms(deadline);
    if (timeout == 0) {
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
        nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout, nullptr,
        nullptr);
    if (reply == nullptr) {
        return false;
    }
    GVariantIter* iter = nullptr;
    g_variant_get(reply, "(as)", &iter);
    const gchar* name = nullptr;
    while (g_variant_iter_next(iter, "&s", &name)) {
        if (g_str_has_prefix(name, kMprisPrefix)) {
            out.emplace(name);
        }
    }
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return true;
}

// Makes `context` the calling thread's default for the scope: asynchronous calls made inside
// report to it.
class ThreadDefaultContext {
public:
    explicit ThreadDefaultContext(GMainContext* context) : context_(context) {
        g_main_context_push_thread_default(context_);
    }
    ~ThreadDefaultContext() { g_main_context_pop_thread_default(context_); }
    ThreadDefaultContext(const ThreadDefaultContext&) = delete;
    ThreadDefaultContext& operator=(const ThreadDefaultContext&) = delete;

private:
    GMainContext* context_;
};

// Shared by the outstanding calls of one query; lives on the querying thread's stack until
// every callback has run.
struct Query {
    int pending = 0;
    bool playing = false;
};

void on_status(GObject* source, GAsyncResult* result, gpointer data) {
    auto* query = static_cast<Query*>(data);
    --query->pending;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (reply == nullptr) {
        return;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) &&
        g_strcmp0(g_variant_get_string(value, nullptr), "Playing") == 0) {
        query->playing = true;
    }
    g_variant_unref(value);
    g_variant_unref(reply);
}

gboolean on_deadline(gpointer data) {
    *static_cast<bool*>(data) = true;
    return G_SOURCE_REMOVE;
}

}  // namespace

AutomationPermission check_automation_permission(std::string_view) {
    return AutomationPermission::Granted;
}

MprisMusicSource::MprisMusicSource(std::chrono::milliseconds wait) : wait_(wait) {}

MprisMusicSource::~MprisMusicSource() {
    disconnect();
}

void MprisMusicSource::disconnect() {
    if (bus_ != nullptr) {
        if (subscription_ != 0) {
            g_dbus_connection_signal_unsubscribe(bus_, subscription_);
        }
        g_object_unref(bus_);
    }
    if (context_ != nullptr) {
        // Let anything still queued for the context (signals, cancelled answers) go.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_unref(context_);
    }
    bus_ = nullptr;
    context_ = nullptr;
    subscription_ = 0;
    players_.clear();
}

void MprisMusicSource::on_name_owner_changed(GDBusConnection*, const char*, const char*,
                                             const char*, const char*, GVariant* parameters,
                                             void* self) {
    const gchar* name = nullptr;
    const gchar* old_owner = nullptr;
    const gchar* new_owner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
    auto& players = static_cast<MprisMusicSource*>(self)->players_;
    if (new_owner[0] == '\0') {
        players.erase(name);
    } else if (g_str_has_prefix(name, kMprisPrefix)) {
        players.emplace(name);
    }
}

bool MprisMusicSource::connect(Clock::time_point deadline) {
    if (bus_ != nullptr && !g_dbus_connection_is_closed(bus_)) {
        return true;
    }
    disconnect();
    if (!session_bus_known()) {
        return false;
    }
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus_ == nullptr) {
        return false;
    }
    context_ = g_main_context_new();
    ThreadDefaultContext scope(context_);
    // Subscribed before listing, so that no player slips between the two.
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", "org.mpris.MediaPlayer2", G_DBUS_SIGNAL_FLAGS_MATCH_ARG0_NAMESPACE,
        &MprisMusicSource::on_name_owner_changed, this, nullptr);
    if (!list_players(bus_, deadline, players_)) {
        // Listed again on the next call.
        disconnect();
        return false;
    }
    return true;
}

bool MprisMusicSource::is_music_playing() {
    std::lock_guard lock(mutex_);
    const auto deadline = Clock::now() + wait_;
    if (!connect(deadline)) {
        return false;
    }
    ThreadDefaultContext scope(context_);
    // Players that came or went since the last call.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    if (players_.empty() || remaining_ms(deadline) == 0) {
        return false;
    }

    GCancellable* cancellable = g_cancellable_new();
    Query query;
    for (const auto& name : players_) {
        ++query.pending;
        g_dbus_connection_call(bus_, name.c_str(), kMprisPath, "org.freedesktop.DBus.Properties",
                               "Get", g_variant_new("(ss)", kPlayerInterface, "PlaybackStatus"),
                               G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                               remaining_ms(deadline) + 1, cancellable, on_status, &query);
    }
    bool timed_out = false;
    GSource* timer = g_timeout_source_new(static_cast<guint>(remaining_ms(deadline)));
    g_source_set_callback(timer, on_deadline, &timed_out, nullptr);
    g_source_attach(timer, context_);
    while (query.pending > 0 && !query.playing && !timed_out) {
        g_main_context_iteration(context_, TRUE);
    }
    g_source_destroy(timer);
    g_source_unref(timer);
    // Late answers are dropped: cancelled calls still report, and must do so before `query`
    // goes away.
    g_cancellable_cancel(cancellable);
    while (query.pending > 0) {
        g_main_context_iteration(context_, TRUE);
    }
    g_object_unref(cancellable);
    return query.playing;
}

}  // namespace pondrik
