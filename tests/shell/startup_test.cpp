#include "shell/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "fakes.h"
#include "shell/update_app.h"

namespace pondrik::testing {
namespace {

TEST(CompanionPath, FollowsTheUserSettingAndTheResourceFolder) {
    struct Case {
        bool enabled;
        std::filesystem::path resources;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {true, "/opt/pondrik/share/pondrik", "/opt/pondrik/share/pondrik/pondrik-llm"},
        {true, "", "pondrik-llm"},  // no resource folder: the bare name, not an absolute path
        {false, "/opt/pondrik/share/pondrik", "/nonexistent"},
        {false, "", "/nonexistent"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(companion_path(c.enabled, c.resources), c.expected)
            << c.enabled << " " << c.resources;
    }
}

TEST(UpdateApp, CheckWithoutAnUpdaterSaysWhyAndAnswersOnlyTheUser) {
    FakeShell shell;
    shell.context.updater = {};  // whatever the build was given, no updater can be had here
    UpdateApp app = make_update_app(shell.app);
    EXPECT_EQ(app.website_host, "");  // the build names no website
    std::ostringstream log;
    app.diagnostics = &log;
    check_for_updates(app, /*manual=*/true);
    EXPECT_TRUE(log.str().starts_with("Updater not available: ")) << log.str();
    ASSERT_EQ(shell.dialogs.shown.size(), 1u);
    EXPECT_EQ(shell.dialogs.shown[0], "Check for Updates");
    EXPECT_TRUE(shell.events.emitted.empty());
    // The flag was released: the next check runs too, and at start-up shows nothing.
    check_for_updates(app, /*manual=*/false);
    EXPECT_EQ(shell.dialogs.shown.size(), 1u);
    const std::string text = log.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

}  // namespace
}  // namespace pondrik::testing
