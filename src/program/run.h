#pragma once

namespace pondrik {

// Builds the desktop application and runs its main loop on the calling thread (the main thread)
// until the program quits; returns the exit status.
int run();

}  // namespace pondrik
