#include "platform/process_gl.h"

#include <glib.h>

namespace pondrik {

namespace {

// GDK's switch for its GL support, and the EGL dispatcher's list of drivers (libglvnd): a list
// naming no file offers no driver, so the display fails to open and WebKit goes on without it.
const std::pair<const char*, const char*> kNoGl[] = {
    {"GDK_GL", "disable"},
    {"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/pondrik-no-egl-vendor.json"},
};

}  // namespace

void ProcessGl::keep_out() {
    for (const auto& [name, value] : kNoGl) {
        if (g_getenv(name) == nullptr && g_setenv(name, value, FALSE)) {
            set_.emplace_back(name);
        }
    }
}

void ProcessGl::give_back() {
    for (const std::string& name : set_) {
        g_unsetenv(name.c_str());
    }
    set_.clear();
}

}  // namespace pondrik
