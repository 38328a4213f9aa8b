#include "framework/page_addresses.h"

#include <string_view>

namespace pondrik {

bool is_own_page(const char* uri) {
    if (uri == nullptr) {
        return false;
    }
    std::string_view u(uri);
    std::string_view origin(kPagesOrigin);
    if (!u.starts_with(origin)) {
        return false;
    }
    return u.size() == origin.size() || u[origin.size()] == '/' || u[origin.size()] == '?' ||
           u[origin.size()] == '#';
}

}  // namespace pondrik
