#include "framework/windows.h"

#include <algorithm>

namespace pondrik {

bool Windows::exists(const std::string& label) {
    auto all = labels();
    return std::find(all.begin(), all.end(), label) != all.end();
}

std::string window_not_found_error(const std::string& label) {
    return "window not found: " + label;
}

}  // namespace pondrik
