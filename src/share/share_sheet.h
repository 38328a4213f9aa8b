#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "framework/app_handle.h"
#include "result.h"

// Sharing a chart picture from the Preferences window: the picture goes into a private folder and
// the desktop's share action takes it from there.

namespace pondrik {

// The desktop's "share this picture" action. Main thread only. Failures are diagnostic lines on
// standard error beginning "[share] "; the caller never sees them.
class ShareAction {
public:
    virtual ~ShareAction() = default;
    virtual void share(const std::filesystem::path& file) = 0;
};

// Managed state: what shares the pictures, and where they are written (empty: the default
// folder).
struct ShareSheet {
    std::shared_ptr<ShareAction> action;
    std::filesystem::path folder;
};

// The window the share action belongs to.
inline constexpr const char* kPreferencesWindow = "ui-preferences";

// $XDG_RUNTIME_DIR/com.brightfen.pondrik/share when XDG_RUNTIME_DIR is an absolute path, else the
// folder "share" in the application data directory. None when neither can be had.
std::optional<std::filesystem::path> default_share_folder();

// Decodes the picture (standard Base64, padded, nothing else), writes it under its cleaned name
// into the share folder, then, when the Preferences window is open, hands the file to the share
// action on the main thread. Without a ShareSheet in the managed state the default folder is used
// and no action runs. Errors: the decoder's text, "write temp png: " + the system's, "preferences
// window not open" (the file stays written).
Result<void> share_chart_image(AppHandle& app, const std::string& png_b64,
                               const std::string& file_name);

}  // namespace pondrik
