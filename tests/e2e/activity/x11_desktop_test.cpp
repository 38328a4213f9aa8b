#include "activity/x11_desktop.h"

#include "permissions/permissions.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using pondrik::FrontWindow;
using pondrik::X11Desktop;

// A child program for the length of a test.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

std::optional<FrontWindow> wait_for_front(X11Desktop& desktop,
                                          const std::function<bool(const FrontWindow&)>& want) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto front = desktop.front_window(); front && want(*front)) {
            return front;
        }
        std::this_thread::sleep_for(50ms);
    }
    return desktop.front_window();
}

void run_quietly(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The desktop's applications as a fixture folder describes them, whatever the machine has.
std::shared_ptr<const pondrik::DesktopEntries> fixture_entries() {
    const std::filesystem::path dir =
        std::filesystem::path(PONDRIK_FIXTURES_DIR) / "desktop_entries";
    return std::make_shared<pondrik::DesktopEntries>(
        std::vector<std::filesystem::path>{dir / "user/applications", dir / "system/applications"});
}

class X11DesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::setenv("LC_ALL", "C.UTF-8", 1); }
    X11Desktop desktop_{nullptr, fixture_entries()};
};

TEST_F(X11DesktopTest, UnknownClassReadsLowerCasedWithUtf8Title) {
    ASSERT_TRUE(desktop_.titles_trusted());
    EXPECT_TRUE(pondrik::is_accessibility_trusted());
    Child xterm({"xterm", "-class", "SomeTool", "-T", "title ✓"});
    ASSERT_TRUE(xterm.started());
    auto front =
        wait_for_front(desktop_, [](const FrontWindow& w) { return w.app_id == "sometool"; });
    ASSERT_TRUE(front);
    EXPECT_EQ(front->app_id, "sometool");
    EXPECT_EQ(desktop_.window_title(*front), "title ✓");
}

TEST_F(X11DesktopTest, ClassClaimedByADesktopEntryReadsAsTheEntrysId) {
    Child xterm({"xterm", "-T", "plain"});
    auto front =
        wait_for_front(desktop_, [](const FrontWindow& w) { return w.app_id == "debian-xterm"; });
    ASSERT_TRUE(front);
    EXPECT_EQ(front->app_id, "debian-xterm");
    EXPECT_EQ(desktop_.window_title(*front), "plain");
}

// A window with only a legacy Latin-1 WM_NAME, and one of this very process.
class OwnWindowTest : public X11DesktopTest {
protected:
    void SetUp() override {
        conn_ = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(conn_), 0);
    }
    void TearDown() override { xcb_disconnect(conn_); }

    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(
            conn_, xcb_intern_atom(conn_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t a = r->atom;
        std::free(r);
        return a;
    }

    // `properties`: further text properties of the window, by atom name.
    xcb_window_t map_window(
        const std::string& latin1_name, bool with_own_pid,
        const std::vector<std::pair<const char*, std::string>>& properties = {}) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        const xcb_window_t w = xcb_generate_id(conn_);
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, w, screen->root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const char wm_class[] = "probe\0Probe";
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wm_class, wm_class);
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(latin1_name.size()), latin1_name.data());
        for (const auto& [name, value] : properties) {
            xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, w, atom(name), atom("UTF8_STRING"), 8,
                                static_cast<uint32_t>(value.size()), value.data());
        }
        if (with_own_pid) {
            const uint32_t pid = static_cast<uint32_t>(::getpid());
            xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"),
                                XCB_ATOM_CARDINAL, 32, 1, &pid);
        }
        xcb_map_window(conn_, w);
        xcb_flush(conn_);
        return w;
    }

    xcb_connection_t* conn_ = nullptr;
};

TEST_F(OwnWindowTest, LegacyLatin1TitleIsConverted) {
    map_window("caf\xe9", false);
    auto front = wait_for_front(desktop_, [](const FrontWindow& w) { return w.app_id == "probe"; });
    ASSERT_TRUE(front);
    EXPECT_EQ(desktop_.window_title(*front), "café");
    EXPECT_EQ(front->pid, std::nullopt) << "the window names no process";
}

TEST_F(OwnWindowTest, TitleEndsAtTheFirstNul) {
    const xcb_window_t w = map_window(std::string("caf\xe9\0junk", 9), false);
    auto front = wait_for_front(desktop_, [](const FrontWindow& f) { return f.app_id == "probe"; });
    ASSERT_TRUE(front);
    EXPECT_EQ(desktop_.window_title(*front), "café");

    const std::string utf8("na\xc3\xafve\0", 7);
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"),
                        8, static_cast<uint32_t>(utf8.size()), utf8.data());
    xcb_flush(conn_);
    std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
    EXPECT_EQ(desktop_.window_title(*front), "naïve");
}

TEST_F(OwnWindowTest, ApplicationIdPropertiesNameTheirEntry) {
    const struct {
        const char* property;
        std::string value;
        const char* expected;
    } cases[] = {
        {"_GTK_APPLICATION_ID", "org.xfce.mousepad", "org.xfce.mousepad"},
        {"_KDE_NET_WM_DESKTOP_FILE", "kde4-okular", "kde4-okular"},
        // No entry of that id: the entry that claims the class ("Probe") would win, but there is
        // none, so the window's own word stands.
        {"_GTK_APPLICATION_ID", "org.example.Probe", "org.example.Probe"},
        // Too long to be an id: the class decides.
        {"_GTK_APPLICATION_ID", std::string(300, 'a'), "probe"},
    };
    for (const auto& c : cases) {
        const xcb_window_t w = map_window("app", false, {{c.property, c.value}});
        auto front =
            wait_for_front(desktop_, [&](const FrontWindow& f) { return f.app_id == c.expected; });
        ASSERT_TRUE(front) << c.expected;
        EXPECT_EQ(front->app_id, c.expected);
        xcb_destroy_window(conn_, w);
        xcb_flush(conn_);
    }
}

TEST_F(OwnWindowTest, OwnWindowReportsOwnIdentifier) {
    map_window("pet", true);
    auto front = wait_for_front(
        desktop_, [](const FrontWindow& w) { return w.app_id == "com.brightfen.pondrik"; });
    ASSERT_TRUE(front);
    EXPECT_EQ(front->app_id, "com.brightfen.pondrik");
}

TEST_F(OwnWindowTest, StaleManagerCheckWindowFallsBackToInputFocus) {
    Child xterm({"xterm", "-class", "FocusTool"});
    ASSERT_TRUE(
        wait_for_front(desktop_, [](const FrontWindow& w) { return w.app_id == "focustool"; }));
    // Point the root's check property at a window that does not exist, as a crashed manager
    // leaves it, and a stale _NET_ACTIVE_WINDOW at the root itself.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t active = atom("_NET_ACTIVE_WINDOW");
    auto* saved_check = xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const uint32_t bogus = 0x7fffff0;
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, root, check, XCB_ATOM_WINDOW, 32, 1, &bogus);
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, root, active, XCB_ATOM_WINDOW, 32, 1, &root);
    xcb_flush(conn_);
    std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));

    EXPECT_FALSE(desktop_.titles_trusted());
    auto front = desktop_.front_window();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->app_id, "focustool");
    // The process that owns it, which a browser's reports are matched with.
    EXPECT_EQ(front->pid, xterm.pid());

    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, root, check, XCB_ATOM_WINDOW, 32, 1,
                        xcb_get_property_value(saved_check));
    std::free(saved_check);
    xcb_flush(conn_);
    std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
    EXPECT_TRUE(desktop_.titles_trusted());
}

// A window that is withdrawn while it has the focus: the manager parks the focus on its own check
// window but may leave _NET_ACTIVE_WINDOW naming the withdrawn window, which lives on (as an id
// that a new window of a new client can get). Nothing is in front then, least of all this program.
TEST_F(OwnWindowTest, ActiveWindowPropertyLeftByWithdrawnWindowIsNotInFront) {
    const xcb_window_t pet = map_window("pet", true);
    ASSERT_TRUE(wait_for_front(
        desktop_, [](const FrontWindow& w) { return w.app_id == "com.brightfen.pondrik"; }));
    xcb_unmap_window(conn_, pet);
    xcb_flush(conn_);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    xcb_window_t focus = pet;
    while (focus == pet && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        auto* r = xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr);
        focus = r != nullptr ? r->focus : XCB_NONE;
        std::free(r);
    }
    ASSERT_NE(focus, pet) << "the manager kept the focus on the withdrawn window";
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    auto* active = xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    ASSERT_NE(active, nullptr);
    const bool stale = xcb_get_property_value_length(active) == 4 &&
                       *static_cast<const xcb_window_t*>(xcb_get_property_value(active)) == pet;
    std::free(active);
    if (!stale) {
        GTEST_SKIP() << "the window manager cleared _NET_ACTIVE_WINDOW";
    }

    const auto front = desktop_.front_window();
    EXPECT_FALSE(front) << "in front: " << front->app_id;
}

TEST_F(X11DesktopTest, IdleSecondsGrowAndDropAfterInput) {
    run_quietly("xdotool mousemove 100 100");
    std::this_thread::sleep_for(2200ms);
    const auto before = desktop_.idle_seconds();
    EXPECT_GE(before, 2u);
    run_quietly("xdotool mousemove 300 300");
    EXPECT_LT(desktop_.idle_seconds(), before);
    EXPECT_EQ(desktop_.idle_seconds(), 0u);
}

}  // namespace
