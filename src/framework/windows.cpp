#include "framework/windows.h"

#include <algorithm>

namespace pondrik {

bool Windows::exists(const std::string& label) {
    auto all = labels();
    return std::find(all.begin(), all.end(), label) != all.end();
}

Result<bool> Windows::set_shape(const std::string& label, const std::vector<ShapeRect>&) {
    if (!exists(label)) {
        return Error{window_not_found_error(label)};
    }
    return false;
}

Result<bool> Windows::renew_picture(const std::string& label) {
    if (!exists(label)) {
        return Error{window_not_found_error(label)};
    }
    return false;
}

std::string window_not_found_error(const std::string& label) {
    return "window not found: " + label;
}

}  // namespace pondrik
