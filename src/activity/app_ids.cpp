#include "activity/app_ids.h"

#include "text/lower.h"

namespace pondrik {
namespace {

// KDE names the entry file itself; some clients write a path or keep the suffix.
std::string desktop_file_id(std::string_view file) {
    constexpr std::string_view kSuffix = ".desktop";
    file = file.substr(file.rfind('/') + 1);
    if (file.ends_with(kSuffix)) {
        file.remove_suffix(kSuffix.size());
    }
    return std::string(file);
}

}  // namespace

std::string app_id_for_window(const WindowIdentity& window, const DesktopEntries& entries) {
    const std::string named[] = {window.gtk_application_id,
                                 desktop_file_id(window.kde_desktop_file)};
    for (const std::string& id : named) {
        if (!id.empty() && entries.has(id)) {
            return id;
        }
    }
    const std::string_view window_class =
        window.window_class.empty() ? window.instance : window.window_class;
    if (auto id = entries.id_for_window_class(window_class)) {
        return *id;
    }
    for (const std::string& id : named) {
        if (!id.empty()) {
            return id;
        }
    }
    return to_lower(window_class);
}

}  // namespace pondrik
