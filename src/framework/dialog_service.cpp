#include "framework/dialog_service.h"

#include <utility>

namespace pondrik {

MessageDialog MessageDialog::ok(std::string title, std::string message, DialogKind kind) {
    return MessageDialog{std::move(title), std::move(message), kind, {}, std::nullopt};
}

MessageDialog MessageDialog::ok_cancel(std::string title, std::string message, DialogKind kind) {
    return MessageDialog{std::move(title), std::move(message), kind, {}, std::string()};
}

MessageDialog MessageDialog::two_buttons(std::string title, std::string message, DialogKind kind,
                                         std::string ok_label, std::string cancel_label) {
    return MessageDialog{std::move(title), std::move(message), kind, std::move(ok_label),
                         std::move(cancel_label)};
}

std::string MessageDialog::ok_text() const {
    return ok_label.empty() ? "OK" : ok_label;
}

std::string MessageDialog::cancel_text() const {
    if (!cancel_label) {
        return {};
    }
    return cancel_label->empty() ? "Cancel" : *cancel_label;
}

}  // namespace pondrik
