#include "shell/app_menus.h"

#include <gtest/gtest.h>

#include "../support/temp_dir.h"
#include "fakes.h"
#include "pause_state/pause_state.h"
#include "session_logger/session_logger.h"

namespace pondrik::testing {
namespace {

// Every item id of a menu, submenus included, in order.
void collect_ids(const std::vector<MenuEntry>& entries, std::vector<std::string>& ids) {
    for (const auto& e : entries) {
        if (e.kind == MenuEntry::Kind::item) {
            ids.push_back(e.id);
        }
        collect_ids(e.children, ids);
    }
}

class MenusTest : public ::testing::Test {
protected:
    MenusTest() : dir_("shell-menus") {
        shell_.state.manage(std::make_shared<SessionLogger>(dir_.path()));
        shell_.state.manage(std::make_shared<PauseStateManager>(dir_.path()));
        EXPECT_EQ(install_menus(shell_.app), std::nullopt);
    }

    std::vector<std::string> day_records() {
        std::vector<std::string> lines;
        for (const auto& f : std::filesystem::directory_iterator(dir_.path() / "sessions")) {
            std::istringstream in(read_file_text(f.path()));
            for (std::string line; std::getline(in, line);) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    std::vector<std::string> event_names() {
        std::vector<std::string> names;
        for (const auto& [name, payload] : shell_.events.emitted) {
            names.push_back(name);
        }
        return names;
    }

    TempDir dir_;
    FakeShell shell_;
};

TEST_F(MenusTest, InstallsBothMenusWithDistinctIdsAndTheTrayPicture) {
    ASSERT_TRUE(shell_.menus.app_menu && shell_.menus.tray);
    std::vector<std::string> app_ids, tray_ids;
    collect_ids(*shell_.menus.app_menu, app_ids);
    collect_ids(shell_.menus.tray->menu, tray_ids);
    EXPECT_EQ(app_ids.size(), 15u);  // 8 items and the 7 pause items: no website or help
    EXPECT_EQ(tray_ids.size(), 14u);
    for (const auto& id : tray_ids) {
        EXPECT_TRUE(id.starts_with("tray_")) << id;
        // Each tray item does what the application menu's item of the same base id does.
        if (id != "tray_quit") {
            EXPECT_NE(std::find(app_ids.begin(), app_ids.end(), id.substr(5)), app_ids.end()) << id;
        }
    }
    for (const auto& id : app_ids) {
        EXPECT_FALSE(id.starts_with("tray_")) << id;
    }
    EXPECT_EQ(shell_.menus.tray->tooltip, "Pondrik");
    EXPECT_TRUE(shell_.menus.tray->icon_is_template);
    const auto& png = shell_.menus.tray->png;
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_EQ(png[19], 44);  // width
    EXPECT_EQ(png[23], 44);  // height
    EXPECT_EQ(png[25], 6);   // RGBA
}

TEST_F(MenusTest, APauseChoiceActsOnceFromEitherMenu) {
    for (const char* id : {"tray_pause_2h", "pause_2h"}) {
        shell_.menus.click(id);
    }
    auto records = day_records();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_NE(r.find("\"type\":\"pause-start\""), std::string::npos) << r;
        EXPECT_NE(r.find("\"until\":"), std::string::npos) << r;
    }
    EXPECT_EQ(event_names(), (std::vector<std::string>{"tracking-paused", "tracking-paused"}));
    EXPECT_GT(shell_.state.try_get<PauseStateManager>()->paused_until.load(), 0);

    shell_.menus.click("tray_pause_resume");
    EXPECT_EQ(shell_.state.try_get<PauseStateManager>()->paused_until.load(), 0);
    EXPECT_NE(day_records().back().find("\"type\":\"pause-end\""), std::string::npos);
    EXPECT_EQ(event_names().back(), "tracking-resumed");
}

TEST_F(MenusTest, UntilIResumePausesWithoutDeadline) {
    shell_.menus.click("pause_indefinite");
    EXPECT_EQ(shell_.state.try_get<PauseStateManager>()->paused_until.load(), kPausedUntilResumed);
    ASSERT_EQ(shell_.events.emitted.size(), 1u);
    EXPECT_EQ(shell_.events.emitted[0].second, "{\"until_secs\":null}");
}

TEST_F(MenusTest, PreferencesItemsShowThePetAndNameTheirTab) {
    struct Case {
        const char* id;
        const char* payload;
    };
    for (const Case& c :
         {Case{"stats", "{\"tab\":\"stats\"}"}, Case{"tray_settings", "{\"tab\":\"rules\"}"},
          Case{"character", "{\"tab\":\"pet\"}"}}) {
        shell_.events.emitted.clear();
        shell_.windows.calls.clear();
        shell_.menus.click(c.id);
        EXPECT_EQ(shell_.windows.calls, std::vector<std::string>{"show main"}) << c.id;
        ASSERT_EQ(shell_.events.emitted.size(), 1u) << c.id;
        EXPECT_EQ(shell_.events.emitted[0].first, "open-preferences");
        EXPECT_EQ(shell_.events.emitted[0].second, c.payload);
    }
    // Without the pet window the event still goes out.
    shell_.windows.open.clear();
    shell_.windows.calls.clear();
    shell_.events.emitted.clear();
    shell_.menus.click("stats");
    EXPECT_TRUE(shell_.windows.calls.empty());
    EXPECT_EQ(shell_.events.emitted.size(), 1u);
}

TEST_F(MenusTest, WindowLockLinksAndQuit) {
    shell_.menus.click("hide");
    shell_.menus.click("tray_show");
    EXPECT_EQ(shell_.windows.calls, (std::vector<std::string>{"hide main", "show main"}));

    shell_.menus.click("lock");
    shell_.menus.click("tray_lock");
    EXPECT_EQ(event_names(),
              (std::vector<std::string>{"toggle-click-through", "toggle-click-through"}));
    EXPECT_EQ(shell_.events.emitted[0].second, "null");

    // The build names no website or support address: the items are not there, and their ids
    // open nothing.
    shell_.menus.click("help");
    shell_.menus.click("website");
    EXPECT_TRUE(shell_.opener.opened.empty());
    try {
        shell_.menus.click("tray_quit");
        FAIL() << "quit did not exit";
    } catch (const ExitCalled& e) {
        EXPECT_EQ(e.code, 0);
    }
}

TEST_F(MenusTest, IdsThatAreNoItemDoNothing) {
    for (const char* id : {"tray_", "Show", "show ", "pause_3h", "tray_tray_show", "", "quit_"}) {
        shell_.menus.click(id);
    }
    EXPECT_TRUE(shell_.events.emitted.empty());
    EXPECT_TRUE(shell_.windows.calls.empty());
    EXPECT_TRUE(shell_.opener.opened.empty());
    EXPECT_TRUE(day_records().empty());
}

TEST_F(MenusTest, ASecondStartShowsThePetThenItsMenu) {
    on_second_start(shell_.app);
    EXPECT_EQ(shell_.windows.calls, std::vector<std::string>{"show main"});
    EXPECT_EQ(shell_.menus.popups, std::vector<std::string>{"main"});
    EXPECT_TRUE(shell_.events.emitted.empty());  // the lock is left to the user's choice
}

// The menu pops up over the pet: its items stand directly in it, with no submenu but the pause
// presets, and the links appear once the build names where they lead.
TEST(AppMenu, ItemsStandDirectlyAndLinksFollowTheBuild) {
    AppContext context = build_app_context();
    context.website_url.clear();
    context.support_email.clear();
    auto labels = [](const std::vector<MenuEntry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries) {
            out.push_back(e.kind == MenuEntry::Kind::separator ? "-" : e.label);
        }
        return out;
    };
    const std::vector<std::string> bare = {"About Pondrik",
                                           "Check for Updates...",
                                           "-",
                                           "Change Character...",
                                           "App Settings...",
                                           "View Stats...",
                                           "-",
                                           "Pause Tracking",
                                           "-",
                                           "Lock in Place (Click-Through)",
                                           "-",
                                           "Hide Pondrik",
                                           "Show Pondrik",
                                           "-",
                                           "Quit Pondrik"};
    EXPECT_EQ(labels(app_menu_entries(context)), bare);

    context.website_url = "https://example.org/pet";
    context.support_email = "help@example.org";
    std::vector<std::string> linked = bare;
    linked.insert(linked.begin() + 11, {"Website", "Help", "-"});
    EXPECT_EQ(labels(app_menu_entries(context)), linked);

    FakeShell shell;
    shell.context = context;
    install_menus(shell.app);
    shell.menus.click("help");
    shell.menus.click("website");
    EXPECT_EQ(shell.opener.opened,
              (std::vector<std::string>{"mailto:help@example.org", "https://example.org/pet"}));
}

TEST(InstallMenus, StopsAtTheFirstFailure) {
    FakeShell shell;
    shell.menus.fail_tray = "no tray";
    EXPECT_EQ(install_menus(shell.app), "no tray");
    EXPECT_TRUE(shell.menus.app_menu.has_value());

    FakeShell other;
    other.menus.fail_app_menu = "no menu";
    EXPECT_EQ(install_menus(other.app), "no menu");
    EXPECT_FALSE(other.menus.tray.has_value());
    EXPECT_TRUE(other.menus.handlers.empty());
}

}  // namespace
}  // namespace pondrik::testing
