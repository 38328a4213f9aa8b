#include "activity/app_ids.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "activity/desktop_entries.h"

namespace pondrik {
namespace {

const std::filesystem::path kFixture =
    std::filesystem::path(PONDRIK_FIXTURES_DIR) / "desktop_entries";

// The user's folder first, as the environment's order gives it.
DesktopEntries fixture_entries() {
    return DesktopEntries({kFixture / "user/applications", kFixture / "system/applications",
                           kFixture / "missing/applications"});
}

TEST(DesktopEntriesTest, NamesEntriesByIdWithTheirUntranslatedName) {
    const DesktopEntries entries = fixture_entries();
    struct Case {
        const char* id;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"org.xfce.mousepad", "Mousepad"},  // not its action's Name, nor a translation
        {"ORG.XFCE.MOUSEPAD", "Mousepad"},
        {"debian-xterm", "XTerm"},  // the user's entry hides the system's
        {"chromium", "Chromium Web Browser"},
        {"com.example.Tool", "Example Tool"},
        {"kde4-okular", "Okular"},   // nested folders join the id with "-"
        {"retired", std::nullopt},   // hidden by the user
        {"homepage", std::nullopt},  // a link, not an application
        {"notes", std::nullopt},     // not an entry file
        {"mousepad", std::nullopt},  // ids are whole
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(entries.name_of(c.id), c.name) << c.id;
    }
    EXPECT_TRUE(entries.has("org.xfce.mousepad"));
    EXPECT_FALSE(entries.has("ORG.XFCE.MOUSEPAD"));
    EXPECT_FALSE(entries.has("retired"));
}

TEST(AppIdForWindowTest, PrefersTheDesktopEntryThenTheNamedIdThenTheClass) {
    const DesktopEntries entries = fixture_entries();
    struct Case {
        const char* what;
        WindowIdentity window;
        const char* expected;
    };
    const Case cases[] = {
        {"GTK application id with an entry",
         {"org.xfce.mousepad", "", "mousepad", "Mousepad"},
         "org.xfce.mousepad"},
        {"KDE desktop file, as a path with its suffix",
         {"", "/usr/share/applications/kde4-okular.desktop", "okular", "okular"},
         "kde4-okular"},
        {"StartupWMClass", {"", "", "xterm", "XTerm"}, "debian-xterm"},
        {"StartupWMClass in other letter case", {"", "", "chromium", "Chromium"}, "chromium"},
        {"program, when the window names no entry",
         {"", "", "mousepad", "Mousepad"},
         "org.xfce.mousepad"},
        {"program started through env; the entry shown in menus beats a hidden one",
         {"", "", "exampletool", "ExampleTool"},
         "com.example.Tool"},
        {"the id is the class", {"", "", "okular", "kde4-okular"}, "kde4-okular"},
        {"a named id without an entry still beats the class",
         {"org.example.Unlisted", "", "unlisted", "Unlisted"},
         "org.example.Unlisted"},
        {"the class decides, never the instance", {"", "", "xterm", "SomeTool"}, "sometool"},
        {"class lower-cased fully", {"", "", "x", "ÉDITEUR"}, "éditeur"},
        {"instance when there is no class", {"", "", "only-instance", ""}, "only-instance"},
        {"hidden entry is no entry", {"", "", "retired", "Retired"}, "retired"},
        {"nothing", {"", "", "", ""}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app_id_for_window(c.window, entries), c.expected) << c.what;
    }
}

TEST(DesktopEntriesTest, FoldersComeFromTheEnvironmentUserFirst) {
    struct Env {
        const char* name;
        std::optional<std::string> saved;
        explicit Env(const char* n) : name(n) {
            if (const char* v = std::getenv(n)) {
                saved = v;
            }
        }
        ~Env() {
            if (saved) {
                ::setenv(name, saved->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    };
    const Env home("HOME"), data_home("XDG_DATA_HOME"), data_dirs("XDG_DATA_DIRS");
    using Paths = std::vector<std::filesystem::path>;

    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    ::setenv("XDG_DATA_DIRS", "/a:relative::/b/", 1);
    EXPECT_EQ(DesktopEntries::applications_dirs_from_environment(),
              (Paths{"/data/home/applications", "/a/applications", "/b/applications"}));

    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", "/home/u", 1);
    ::unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(DesktopEntries::applications_dirs_from_environment(),
              (Paths{"/home/u/.local/share/applications", "/usr/local/share/applications",
                     "/usr/share/applications"}));
}

}  // namespace
}  // namespace pondrik
