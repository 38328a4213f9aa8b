#include "framework/menu_model.h"

namespace pondrik {

MenuEntry MenuEntry::item(std::string id, std::string label, std::string accelerator) {
    MenuEntry e;
    e.id = std::move(id);
    e.label = std::move(label);
    e.accelerator = std::move(accelerator);
    return e;
}

MenuEntry MenuEntry::separator() {
    MenuEntry e;
    e.kind = Kind::separator;
    return e;
}

MenuEntry MenuEntry::submenu(std::string label, std::vector<MenuEntry> children) {
    MenuEntry e;
    e.kind = Kind::submenu;
    e.label = std::move(label);
    e.children = std::move(children);
    return e;
}

MenuEntry MenuEntry::predefined(Kind kind, std::string label) {
    MenuEntry e;
    e.kind = kind;
    e.label = std::move(label);
    return e;
}

}  // namespace pondrik
