#include "framework/opener.h"

#include <array>
#include <string_view>

#include "framework/process_control.h"

namespace pondrik {

bool opener_allows(const std::string& url) {
    static constexpr std::array<std::string_view, 4> kPrefixes = {"mailto:", "tel:", "http://",
                                                                  "https://"};
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    for (auto prefix : kPrefixes) {
        if (std::string_view(url).starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

ErrorText XdgOpener::open_url(const std::string& url) {
    if (!opener_allows(url)) {
        return "not allowed to open " + url;
    }
    return open_detached({"xdg-open", url});
}

}  // namespace pondrik
