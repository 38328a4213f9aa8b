// Keeps the GL stack out of the program's own process. GTK and WebKit would load it here at
// start-up (GDK looks for GLX visuals, the web context opens an EGL display) although nothing in
// this process draws with GL: the web process draws the pages with it, this one only shows their
// pictures. With a software driver that load alone costs this process some 12 MB of its own
// memory (relocating the compiler library that the driver links, the driver's threads).
//
// GDK and the EGL dispatcher (libglvnd) each read their switch once; here they read it from
// variables that stand in the environment only for that moment, so that the web processes that
// WebKit starts later find their GL as usual. Changing the environment is safe only while no other
// thread can read it, and main() is too late for that: WebKit's own library constructor starts its
// allocator's scavenger thread while the program loads. So this runs as the constructor of a
// library of its own, which the program lists last among the libraries it needs: the loader runs
// the constructors of unrelated libraries in the reverse of that order, after GDK's and EGL's
// (which this library needs) and before WebKit's. It does nothing when the process already runs
// another thread, or when the user set either variable.
#include <EGL/egl.h>
#include <gdk/gdk.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

namespace {

constexpr const char* kGdkGl = "GDK_GL";
// A list of drivers that names no file offers no driver: the display fails to open and WebKit
// goes on without it.
constexpr const char* kEglVendors = "__EGL_VENDOR_LIBRARY_FILENAMES";

bool only_thread() {
    std::error_code ec;
    std::filesystem::directory_iterator tasks("/proc/self/task", ec);
    return !ec && std::distance(tasks, std::filesystem::directory_iterator()) == 1;
}

__attribute__((constructor)) void keep_gl_out_of_this_process() {
    if (std::getenv(kGdkGl) != nullptr || std::getenv(kEglVendors) != nullptr ||
        std::getenv("__EGL_VENDOR_LIBRARY_DIRS") != nullptr || !only_thread()) {
        return;
    }
    setenv(kGdkGl, "disable", 0);
    setenv(kEglVendors, "/nonexistent/pondrik-no-egl-vendor.json", 0);
    // GDK reads its switch while it parses its arguments; gtk_init() parses them again and keeps
    // the flags once the variable is gone.
    gdk_parse_args(nullptr, nullptr);
    // The dispatcher reads its list of drivers with the first EGL call and keeps it for good.
    eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    unsetenv(kEglVendors);
    unsetenv(kGdkGl);
}

}  // namespace
