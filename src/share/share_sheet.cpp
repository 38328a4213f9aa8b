#include "share/share_sheet.h"

#include <iostream>

#include "data_dir.h"
#include "framework/main_thread.h"
#include "share/share_file.h"
#include "text/base64.h"

namespace pondrik {

std::optional<std::filesystem::path> default_share_folder() {
    // The session's private folder, else the data folder.
    if (auto folder = resolve_runtime_dir())
        return *folder / "share";
    return std::nullopt;
}

Result<void> share_chart_image(AppHandle& app, const std::string& png_b64,
                               const std::string& file_name) {
    auto bytes = decode_base64(png_b64);
    if (!bytes)
        return Error{bytes.error()};
    std::shared_ptr<ShareSheet> sheet = app.state.try_get<ShareSheet>();
    std::optional<std::filesystem::path> folder =
        sheet && !sheet->folder.empty() ? sheet->folder : default_share_folder();
    if (!folder)
        return Error{"write temp png: no private folder for the picture"};
    auto written = write_share_file(*folder, file_name, *bytes);
    if (!written)
        return Error{written.error()};
    if (!app.windows || !app.windows->exists(kPreferencesWindow))
        return Error{"preferences window not open"};
    if (!sheet || !sheet->action) {
        std::cerr << "[share] no share action on this desktop\n";
        return {};
    }
    MainThread::post([action = sheet->action, file = *written] { action->share(file); });
    return {};
}

}  // namespace pondrik
