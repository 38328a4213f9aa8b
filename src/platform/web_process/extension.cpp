// Loaded by WebKit into the web process: gives back the library pages that the process touched
// only to start (the graphics stack's relocations and static constructors alone are some 30 MB),
// once at start and again whenever the program says a window came or went.
#include <webkit2/webkit-web-extension.h>

#include "framework/resident_pages.h"
#include "platform/web_process/page_release.h"

namespace {

guint pending_release = 0;

gboolean release(gpointer) {
    pending_release = 0;
    pondrik::release_library_pages();
    return G_SOURCE_REMOVE;
}

void schedule_release() {
    if (pending_release != 0) {
        g_source_remove(pending_release);
    }
    pending_release = g_timeout_add_seconds(pondrik::kReleaseSettleSeconds, release, nullptr);
}

gboolean on_user_message(WebKitWebExtension*, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), pondrik::kReleasePagesMessage) != 0) {
        return FALSE;
    }
    schedule_release();
    return TRUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(extension, "user-message-received", G_CALLBACK(on_user_message), nullptr);
    schedule_release();
}
