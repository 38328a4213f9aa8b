#pragma once

#include "framework/dialog_service.h"
#include "share/share_sheet.h"

namespace pondrik {

// Sharing a picture on a Linux desktop: the picture goes onto the clipboard, ready to paste into
// a chat or a document, and the file is shown selected in the file manager (FileManager1 on the
// session bus; without one, the folder is opened with xdg-open), ready to drag or attach. When
// nothing shows it, a dialog tells where the picture is.
// Main thread only; nothing here blocks the main loop.
class DesktopShareAction : public ShareAction {
public:
    // `dialogs` (may be null: no dialog) must outlive the action.
    explicit DesktopShareAction(DialogService* dialogs) : dialogs_(dialogs) {}
    void share(const std::filesystem::path& file) override;

private:
    DialogService* dialogs_;
};

}  // namespace pondrik
