#include "app_context.h"

#include <gtest/gtest.h>

#include "framework/managed_state.h"

namespace {

using namespace pondrik;

TEST(AppContextTest, SecurityPolicyHasItsSixDirectivesAndPageHashes) {
    EXPECT_EQ(content_security_policy({"sha256-abc="}),
              "default-src 'self'; connect-src 'self' ws: wss: asset:; script-src 'self' "
              "'sha256-abc='; style-src 'self' 'unsafe-inline'; img-src 'self' asset: blob:; "
              "media-src 'self' asset: blob:");
}

TEST(AppContextTest, MainWindowAndGrant) {
    auto c = build_app_context();
    ASSERT_EQ(c.windows.size(), 1u);
    const auto& w = c.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.title, "Pondrik");
    EXPECT_EQ(w.width, 300);
    EXPECT_TRUE(w.transparent && w.always_on_top && w.visible_on_all_workspaces && w.skip_taskbar);
    EXPECT_FALSE(w.decorations || w.resizable || w.shadow);
    EXPECT_EQ(c.grant.windows.size(), 8u);
    // 115 commands less the three that would let a page install an update.
    EXPECT_EQ(c.grant.commands.size(), 112u);
    EXPECT_EQ(c.default_icon_rgba.size(), 4096u);
    EXPECT_FALSE(c.grant.check("ui-picker", "plugin:window|set_size"));
    EXPECT_TRUE(c.grant.check("ui-picker", "plugin:updater|install"));
}

struct Thing {};

TEST(ManagedStateTest, RegistersOncePerTypeAndNamesMissingKeys) {
    ManagedState state;
    EXPECT_FALSE(state.try_get<Thing>());
    auto first = std::make_shared<Thing>();
    EXPECT_TRUE(state.manage(first));
    EXPECT_FALSE(state.manage(std::make_shared<Thing>()));
    EXPECT_EQ(state.try_get<Thing>(), first);
    EXPECT_EQ(state_key<Thing>(), "(anonymous namespace)::Thing");
    EXPECT_EQ(state_key<AppContext>(), "pondrik::AppContext");
}

}  // namespace
