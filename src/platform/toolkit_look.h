#pragma once

namespace pondrik {

// What GTK draws for the pages (the open list of a drop-down, the pet's menu, the dialogs) takes
// the pages' dark look. Call once, after GTK is initialised, on the main thread.
void give_toolkit_the_pages_look();

}  // namespace pondrik
