#include "activity/builtin_tables.h"

#include <gtest/gtest.h>

#include "activity/categorize.h"
#include "activity/frontmost.h"

#include <cctype>
#include <cstddef>
#include <set>
#include <string>

namespace pondrik {
namespace {

std::size_t entry_count(std::span<const BuiltinGroup> groups) {
    std::size_t count = 0;
    for (const BuiltinGroup& group : groups) {
        count += group.entries.size();
    }
    return count;
}

// 79 application entries and 7 browsers stand first, the Linux rows after them.
TEST(BuiltinTablesTest, HoldEveryGroupAndList) {
    EXPECT_EQ(builtin_app_groups().size(), 8u);
    EXPECT_EQ(entry_count(builtin_app_groups()), 151u);
    EXPECT_EQ(builtin_app_groups()[0].entries[30], "com.proxyman.nsproxy");
    ASSERT_EQ(builtin_browsers().size(), 14u);
    EXPECT_EQ(builtin_browsers()[6], "com.operasoftware");
    EXPECT_EQ(builtin_site_lists_for_address().size(), 9u);
    EXPECT_EQ(entry_count(builtin_site_lists_for_address()), 158u);
}

TEST(BuiltinTablesTest, TitlePassTriesTheSameListsWithSocialAndEntertainmentLast) {
    const auto by_address = builtin_site_lists_for_address();
    const auto by_title = builtin_site_lists_for_title();
    ASSERT_EQ(by_title.size(), by_address.size());
    std::set<const void*> address_lists;
    for (const BuiltinGroup& list : by_address) {
        address_lists.insert(list.entries.data());
    }
    for (const BuiltinGroup& list : by_title) {
        EXPECT_TRUE(address_lists.count(list.entries.data()));
    }
    EXPECT_EQ(by_title[by_title.size() - 2].category, AppCategory::Social);
    EXPECT_EQ(by_title[by_title.size() - 1].category, AppCategory::Entertainment);
    EXPECT_EQ(by_address[0].category, AppCategory::Social);
    EXPECT_EQ(by_address[1].category, AppCategory::Entertainment);
}

// The categoriser tells matches apart by category alone.
TEST(BuiltinTablesTest, NoTableNamesACategoryTwice) {
    for (const auto& table : {builtin_app_groups(), builtin_site_lists_for_address()}) {
        std::set<AppCategory> seen;
        for (const BuiltinGroup& group : table) {
            EXPECT_TRUE(seen.insert(group.category).second);
        }
    }
}

TEST(BuiltinTablesTest, SiteEntriesAreLowerCaseAndNonEmpty) {
    for (const BuiltinGroup& list : builtin_site_lists_for_address()) {
        for (std::string_view entry : list.entries) {
            EXPECT_FALSE(entry.empty());
            for (char c : entry) {
                EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << entry;
            }
        }
    }
}

// Whole ids are compared with the lower-cased identifier as they stand.
TEST(BuiltinTablesTest, WholeIdsAreLowerCaseAndNonEmpty) {
    std::vector<std::span<const std::string_view>> lists = {builtin_browser_whole_ids()};
    for (const BuiltinGroup& group : builtin_app_groups()) {
        lists.push_back(group.whole_ids);
    }
    for (const auto& list : lists) {
        for (std::string_view id : list) {
            EXPECT_FALSE(id.empty());
            for (char c : id) {
                EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << id;
            }
        }
    }
}

// Linux applications under their own identifiers land where their counterparts do; strangers whose
// identifiers merely contain a short row's text do not; the stored identifiers of the other
// platform keep their places.
TEST(BuiltinTablesTest, LinuxIdentifiersTakeTheirApplicationsPlace) {
    struct Case {
        const char* id;
        AnimationState expected;
    };
    const Case cases[] = {
        // Coding: editors, IDEs and terminals.
        {"code", AnimationState::Coding},
        {"com.visualstudio.code", AnimationState::Coding},
        {"codium", AnimationState::Coding},
        {"jetbrains-idea-ce", AnimationState::Coding},
        {"sublime_text", AnimationState::Coding},
        {"dev.zed.Zed", AnimationState::Coding},
        {"debian-xterm", AnimationState::Coding},
        {"org.gnome.Terminal", AnimationState::Coding},
        {"org.gnome.Console", AnimationState::Coding},
        {"org.kde.konsole", AnimationState::Coding},
        {"xfce4-terminal", AnimationState::Coding},
        {"Alacritty", AnimationState::Coding},
        {"kitty", AnimationState::Coding},
        // Writing: notes, documents and the desktops' text editors.
        {"org.xfce.mousepad", AnimationState::Writing},
        {"org.gnome.TextEditor", AnimationState::Writing},
        {"org.gnome.gedit", AnimationState::Writing},
        {"org.kde.kwrite", AnimationState::Writing},
        {"md.obsidian.Obsidian", AnimationState::Writing},
        {"obsidian", AnimationState::Writing},
        {"libreoffice-writer", AnimationState::Writing},
        {"com.github.johnfactotum.Foliate", AnimationState::Reading},
        // Calls and chat.
        {"zoom", AnimationState::VideoCall},
        {"us.zoom.Zoom", AnimationState::VideoCall},
        {"teams-for-linux", AnimationState::VideoCall},
        {"slack", AnimationState::WorkChat},
        {"com.slack.Slack", AnimationState::WorkChat},
        {"discord", AnimationState::Chatting},
        {"com.discordapp.Discord", AnimationState::Chatting},
        {"org.telegram.desktop", AnimationState::Chatting},
        {"signal-desktop", AnimationState::Chatting},
        {"org.signal.Signal", AnimationState::Chatting},
        // Mail.
        {"thunderbird", AnimationState::Email},
        {"org.mozilla.Thunderbird", AnimationState::Email},
        {"org.gnome.Evolution", AnimationState::Email},
        {"org.gnome.Geary", AnimationState::Email},
        // Browsers.
        {"chromium", AnimationState::Browsing},
        {"org.chromium.Chromium", AnimationState::Browsing},
        {"google-chrome", AnimationState::Browsing},
        {"brave-browser", AnimationState::Browsing},
        {"microsoft-edge", AnimationState::Browsing},
        {"vivaldi-stable", AnimationState::Browsing},
        {"opera", AnimationState::Browsing},
        {"firefox-esr", AnimationState::Browsing},
        // Screen lockers stand where the login window does.
        {"i3lock", AnimationState::Sleeping},
        {"xsecurelock", AnimationState::Sleeping},
        {"xscreensaver", AnimationState::Sleeping},
        // Strangers that contain a short row's text.
        {"org.example.barcode", AnimationState::Idle},
        {"code-of-conduct-viewer", AnimationState::Idle},
        {"zoomer", AnimationState::Idle},
        {"slackline-timer", AnimationState::Idle},
        {"operator", AnimationState::Idle},
        {"bigfoot", AnimationState::Idle},
        {"slock-helper", AnimationState::Idle},
        {"hyperion", AnimationState::Idle},
        // Identifiers stored by the other platform.
        {"com.apple.Terminal", AnimationState::Coding},
        {"com.barebones.bbedit", AnimationState::Coding},
        {"com.apple.Notes", AnimationState::Writing},
        {"com.google.Chrome", AnimationState::Browsing},
        {"com.apple.mail", AnimationState::Email},
        {"com.apple.loginwindow", AnimationState::Sleeping},
    };
    const UserConfig config = UserConfig::defaults();
    for (const Case& c : cases) {
        EXPECT_EQ(determine_state(std::string(c.id), std::nullopt, std::nullopt, false, 0, config),
                  c.expected)
            << c.id;
    }
    // A page address still decides for a Linux browser.
    EXPECT_EQ(determine_state(std::string("chromium"), std::nullopt,
                              std::string("https://github.com/x"), false, 0, config),
              AnimationState::Coding);
}

TEST(BuiltinTablesTest, LinuxShellsFileManagersAndLaunchersAreLookedPast) {
    const UserConfig config = UserConfig::defaults();
    for (const char* id : {"org.gnome.Nautilus", "thunar", "org.kde.dolphin", "dolphin", "nemo",
                           "caja", "flameshot", "org.kde.spectacle", "rofi", "plasmashell",
                           "xfce4-panel", "com.apple.finder", "com.brightfen.pondrik"}) {
        EXPECT_TRUE(is_transparent_app(id, config)) << id;
    }
    for (const char* id : {"mnemosyne", "profile-manager", "cajaboard", "debian-xterm"}) {
        EXPECT_FALSE(is_transparent_app(id, config)) << id;
    }
}

}  // namespace
}  // namespace pondrik
