#include "activity/app_ids.h"

#include <gtest/gtest.h>

namespace {

TEST(AppIdForWindowClass, Table) {
    struct Case {
        const char* instance;
        const char* window_class;
        const char* expected;
    };
    const Case cases[] = {
        {"code", "Code", "com.microsoft.VSCode"},
        {"google-chrome", "Google-chrome", "com.google.Chrome"},
        {"chromium", "Chromium", "com.google.Chrome"},
        {"Navigator", "firefox-esr", "org.mozilla.firefox"},
        {"gnome-terminal-server", "Gnome-terminal", "com.apple.Terminal"},
        {"org.gnome.Terminal", "org.gnome.Terminal", "com.apple.Terminal"},
        {"xterm", "XTerm", "com.apple.Terminal"},
        {"slack", "Slack", "com.tinyspeck.slackmacgap"},
        {"Mail", "thunderbird", "com.apple.mail"},
        {"zoom", "zoom", "us.zoom.xos"},
        {"obsidian", "obsidian", "md.obsidian"},
        {"jetbrains-idea-ce", "jetbrains-idea-ce", "com.jetbrains.idea-ce"},
        {"jetbrains-studio", "jetbrains-studio", "com.google.android.studio"},
        {"nautilus", "org.gnome.Nautilus", "com.apple.finder"},
        {"i3lock", "i3lock", "com.apple.loginwindow"},
        // Any other class, lower-cased as it is (fully, not only ASCII); the instance name does
        // not override a class the user chose.
        {"xterm", "SomeTool", "sometool"},
        {"x", "ÉDITEUR", "éditeur"},
        {"only-instance", "", "only-instance"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pondrik::app_id_for_window_class(c.instance, c.window_class), c.expected)
            << c.instance << " / " << c.window_class;
    }
}

}  // namespace
