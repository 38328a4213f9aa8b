#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pondrik {

// Keeps the GL stack out of the program's own process. GTK and WebKit load it there at start-up
// (GDK looks for GLX visuals, the web context opens an EGL display) although nothing in this
// process draws with GL: the web processes draw the pages and need it, this one only shows their
// pictures. With a software driver that load alone costs this process some 15 MB (relocating the
// compiler library that the driver links, the driver's threads). Both find no GL while the
// variables set here stand; the web processes inherit the environment that stands when they
// start, so it is given back as soon as the web context is made.
class ProcessGl {
public:
    // Before GTK starts. A variable the user set is left as it is.
    void keep_out();
    // Once the web context exists, before any web process starts.
    void give_back();

private:
    std::vector<std::string> set_;
};

}  // namespace pondrik
