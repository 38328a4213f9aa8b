#pragma once

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "activity/sources.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GVariant GVariant;

namespace pondrik {

// The outcome of a silent check whether this program may script another application.
enum class AutomationPermission { Granted, Denied, NeedsConsent, NotRunning, Unknown };

// Linux has no per-application Automation permission: every application may be asked, so the
// answer is Granted and nothing is ever shown to the user. Thread-safe.
AutomationPermission check_automation_permission(std::string_view bundle_id);

// Whether any MPRIS media player on the session bus reports "Playing" (a music player, a
// browser playing a video, a podcast player alike). Players are asked all at once, never
// started by the asking, and whatever has not answered when the wait is over counts as not
// playing, so one call takes at most about `wait`. Without a session bus: false. The players
// present are followed through the bus's name-owner signals rather than listed on every call,
// which keeps a call without players nearly free.
// Thread-safe; meant for the sampling thread.
class MprisMusicSource : public MusicSource {
public:
    explicit MprisMusicSource(std::chrono::milliseconds wait = std::chrono::milliseconds(500));
    ~MprisMusicSource() override;
    MprisMusicSource(const MprisMusicSource&) = delete;
    MprisMusicSource& operator=(const MprisMusicSource&) = delete;

    bool is_music_playing() override;

private:
    bool connect(std::chrono::steady_clock::time_point deadline);
    void disconnect();
    static void on_name_owner_changed(GDBusConnection*, const char*, const char*, const char*,
                                      const char*, GVariant* parameters, void* self);

    std::chrono::milliseconds wait_;
    std::mutex mutex_;
    // All below only under mutex_. Signals and answers are delivered to `context_`, which is
    // run only inside is_music_playing, so they never touch the caller's own main loop.
    GDBusConnection* bus_ = nullptr;
    GMainContext* context_ = nullptr;
    unsigned subscription_ = 0;
    std::set<std::string> players_;
};

}  // namespace pondrik
