#pragma once

#include <functional>
#include <optional>
#include <string>

namespace pondrik {

enum class DialogKind { info, warning, error };

// A native message dialog. The first button has the OK role, the second (when present) the cancel
// role; closing the dialog by the window manager or Escape counts as the cancel role (or OK when
// there is only one button).
struct MessageDialog {
    std::string title;
    std::string message;
    DialogKind kind = DialogKind::info;
    // Empty: "OK".
    std::string ok_label;
    // Absent: a single button. Present but empty: "Cancel".
    std::optional<std::string> cancel_label;

    static MessageDialog ok(std::string title, std::string message, DialogKind kind);
    static MessageDialog ok_cancel(std::string title, std::string message, DialogKind kind);
    static MessageDialog two_buttons(std::string title, std::string message, DialogKind kind,
                                     std::string ok_label, std::string cancel_label);

    std::string ok_text() const;      // the OK button's label as shown
    std::string cancel_text() const;  // the cancel button's label as shown ("" without one)
};

// Shows message dialogs. Dialogs are drawn on the main loop.
class DialogService {
public:
    virtual ~DialogService() = default;

    // Blocks until the user closes the dialog; true when the OK-role button was chosen.
    // Call from a background thread or task only: called on the main thread it would wait for the
    // main loop it is blocking, so implementations answer false there without showing anything.
    virtual bool show_blocking(const MessageDialog& dialog) = 0;

    // Main thread only: shows the dialog and returns at once; `done` runs on the main thread with
    // true when the OK-role button was chosen.
    virtual void show_async(const MessageDialog& dialog, std::function<void(bool ok)> done) = 0;
};

}  // namespace pondrik
