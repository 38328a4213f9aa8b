#include <future>
#include <memory>

#include "framework/main_thread.h"
#include "platform/application_impl.h"

namespace pondrik {

namespace {

GtkMessageType message_type(DialogKind kind) {
    switch (kind) {
        case DialogKind::warning:
            return GTK_MESSAGE_WARNING;
        case DialogKind::error:
            return GTK_MESSAGE_ERROR;
        case DialogKind::info:
            break;
    }
    return GTK_MESSAGE_INFO;
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* done = static_cast<std::function<void(bool)>*>(data);
    (*done)(response == GTK_RESPONSE_OK);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void free_done(gpointer data, GClosure*) {
    delete static_cast<std::function<void(bool)>*>(data);
}

}  // namespace

void GtkDialogs::show_async(const MessageDialog& d, std::function<void(bool ok)> done) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, message_type(d.kind),
                                               GTK_BUTTONS_NONE, "%s", d.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), d.title.c_str());
    // The cancel role on the left, the OK role on the right, as GTK dialogs place them.
    if (d.cancel_label) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), d.cancel_text().c_str(), GTK_RESPONSE_CANCEL);
    }
    gtk_dialog_add_button(GTK_DIALOG(dialog), d.ok_text().c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    // Above the pet window, which is itself kept above others.
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_response),
                          new std::function<void(bool)>(std::move(done)), free_done,
                          GConnectFlags(0));
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
}

bool GtkDialogs::show_blocking(const MessageDialog& d) {
    if (MainThread::is_current()) {
        return false;  // waiting here would stop the loop that draws the dialog
    }
    auto answer = std::make_shared<std::promise<bool>>();
    auto result = answer->get_future();
    MainThread::post(
        [this, d, answer] { show_async(d, [answer](bool ok) { answer->set_value(ok); }); });
    return result.get();
}

}  // namespace pondrik
