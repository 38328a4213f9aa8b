#include "framework/page_calls.h"

#include <gtest/gtest.h>

#include <new>

#include <algorithm>
#include <map>
#include <vector>

#include "app_context.h"
#include "framework/kept_shapes.h"
#include "framework/main_thread.h"

namespace {

using namespace pondrik;

struct FakeWindows : Windows {
    std::vector<std::string> open = {"main"};
    std::vector<WindowOptions> created;
    std::map<std::string, bool> ignore;

    std::vector<std::string> labels() override { return open; }
    ErrorText check(const std::string& l) {
        if (std::find(open.begin(), open.end(), l) == open.end()) {
            return window_not_found_error(l);
        }
        return std::nullopt;
    }
    ErrorText create(const WindowOptions& o) override {
        if (!check(o.label)) {
            return "label taken";
        }
        created.push_back(o);
        open.push_back(o.label);
        return std::nullopt;
    }
    ErrorText show(const std::string& l) override { return check(l); }
    ErrorText hide(const std::string& l) override { return check(l); }
    ErrorText focus(const std::string& l) override { return check(l); }
    ErrorText close(const std::string& l) override { return destroy(l); }
    ErrorText destroy(const std::string& l) override {
        if (auto e = check(l)) {
            return e;
        }
        open.erase(std::find(open.begin(), open.end(), l));
        return std::nullopt;
    }
    std::optional<PhysicalPosition> outer_position(const std::string& l) override {
        if (check(l)) {
            return std::nullopt;
        }
        return PhysicalPosition{10, 20};
    }
    ErrorText set_position(const std::string& l, double, double) override { return check(l); }
    ErrorText set_ignore_cursor_events(const std::string& l, bool on) override {
        ignore[l] = on;
        return check(l);
    }
    ErrorText start_dragging(const std::string& l) override { return check(l); }
    std::optional<MonitorInfo> current_monitor(const std::string&) override { return std::nullopt; }
    ErrorText float_above_all(const std::string&) override { return std::nullopt; }
    std::optional<double> scale_factor(const std::string&) override { return 1.0; }
    std::map<std::string, std::vector<ShapeRect>> shapes;
    Result<bool> set_shape(const std::string& l, const std::vector<ShapeRect>& rects) override {
        if (auto e = check(l)) {
            return Error{*e};
        }
        shapes[l] = rects;
        return true;
    }
    int renewals = 0;
    Result<bool> renew_picture(const std::string& l) override {
        if (auto e = check(l)) {
            return Error{*e};
        }
        ++renewals;
        return true;
    }
};

struct FakeDialogs : DialogService {
    std::vector<MessageDialog> shown;
    bool answer_ok = true;
    bool show_blocking(const MessageDialog& d) override {
        shown.push_back(d);
        return answer_ok;
    }
    void show_async(const MessageDialog& d, std::function<void(bool)> done) override {
        shown.push_back(d);
        done(answer_ok);
    }
};

struct FakeOpener : Opener {
    std::vector<std::string> opened;
    ErrorText open_url(const std::string& url) override {
        opened.push_back(url);
        return std::nullopt;
    }
};

struct FakeProcess : ProcessControl {
    int relaunches = 0;
    [[noreturn]] void exit(int) override { std::abort(); }
    ErrorText relaunch() override {
        ++relaunches;
        return std::nullopt;
    }
};

struct Answer {
    bool ok = false;
    std::string text;
    bool answered = false;
};

class PageCallsTest : public ::testing::Test {
protected:
    PageCallsTest()
        : context_(build_app_context()),
          resources_("/res"),
          hub_([this](const std::string& label, const std::string& event,
                      const std::string& payload) {
              delivered_.push_back(label + " " + event + " " + payload);
          }),
          calls_(FrameworkServices{windows_, hub_, dialogs_, opener_, process_, resources_,
                                   context_.grant},
                 [](Invocation& call) {
                     if (call.command == "throwing_command") {
                         throw std::bad_alloc();
                     }
                     if (call.command != "get_config") {
                         return false;
                     }
                     call.responder->resolve(R"({"from":")" + call.window_label + R"("})");
                     return true;
                 }) {
        MainThread::set_current();
    }

    Answer call(const std::string& label, const std::string& cmd, const std::string& args = "{}",
                const char* page = "pondrik://localhost/index.html") {
        Answer a;
        Invocation inv{label, cmd, args,
                       std::make_shared<CommandResponder>(cmd, [&a](bool ok, std::string text) {
                           a = Answer{ok, std::move(text), true};
                       })};
        calls_.handle(inv, page);
        inv.responder.reset();
        return a;
    }

    AppContext context_;
    ResourceFolder resources_;
    FakeWindows windows_;
    FakeDialogs dialogs_;
    FakeOpener opener_;
    FakeProcess process_;
    std::vector<std::string> delivered_;
    EventHub hub_;
    PageCalls calls_;
};

TEST_F(PageCallsTest, ApplicationCommandsAnswerOwnPagesOfAnyWindowOnly) {
    auto a = call("ui-whatever", "get_config");
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.text, R"({"from":"ui-whatever"})");

    for (const char* page : {"https://example.com/", "pondrik://localhost.evil.com/index.html",
                             "pondrikx://localhost/", "file:///tmp/x.html", "about:blank"}) {
        auto refused = call("main", "get_config", "{}", page);
        EXPECT_FALSE(refused.ok) << page;
        EXPECT_EQ(refused.text, foreign_page_error()) << page;
    }
    auto unknown = call("main", "Get_config");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.text, "command Get_config not found");

    // A command that throws is answered with an error; nothing escapes into the toolkit's loop.
    auto thrown = call("main", "throwing_command");
    EXPECT_TRUE(thrown.answered);
    EXPECT_FALSE(thrown.ok);
    EXPECT_EQ(thrown.text, "command throwing_command failed: std::bad_alloc");
}

TEST_F(PageCallsTest, FrameworkCallsFollowTheGrant) {
    EXPECT_TRUE(call("main", "plugin:window|get_all_windows").ok);
    EXPECT_TRUE(call("ui-preferences", "plugin:event|listen", R"({"event":"x"})").ok);

    // A window outside the grant: its event, window and path calls are all refused.
    for (const char* cmd : {"plugin:event|listen", "plugin:window|get_all_windows",
                            "plugin:path|resolve_directory"}) {
        auto a = call("ui-stranger", cmd, R"({"event":"x","path":"videos"})");
        EXPECT_FALSE(a.ok) << cmd;
        EXPECT_NE(a.text.find("ui-stranger"), std::string::npos) << a.text;
    }
    // Pages cannot install an update, even from a granted window.
    for (const char* cmd : {"plugin:updater|download_and_install", "plugin:updater|install",
                            "plugin:updater|download", "plugin:shell|execute"}) {
        EXPECT_FALSE(call("main", cmd).ok) << cmd;
    }
    // Granted but not provided here: rejected, not crashed.
    EXPECT_EQ(call("main", "plugin:menu|popup").text, "command plugin:menu|popup not found");
}

TEST_F(PageCallsTest, OpenerAcceptsOnlyWebMailAndPhoneAddresses) {
    EXPECT_TRUE(call("main", "plugin:opener|open_url", R"({"url":"mailto:a@b.c"})").ok);
    EXPECT_TRUE(call("main", "plugin:opener|open_url", R"({"url":"https://x.org/a"})").ok);
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "/etc/passwd",
                            "pondrik://localhost/index.html"}) {
        std::string args = std::string(R"({"url":")") + url + R"("})";
        EXPECT_FALSE(call("main", "plugin:opener|open_url", args).ok) << url;
    }
    EXPECT_EQ(opener_.opened, (std::vector<std::string>{"mailto:a@b.c", "https://x.org/a"}));
}

TEST_F(PageCallsTest, WindowsAreCreatedOnlyWithOwnPages) {
    auto ok = call("main", "plugin:webview|create_webview_window",
                   R"({"label":"ui-intent","options":{"url":"/?view=intent","title":"T",
                       "width":420,"height":400,"alwaysOnTop":true,"center":true,
                       "unheardCloseEvent":"intent-closed"}})");
    ASSERT_TRUE(ok.ok) << ok.text;
    ASSERT_EQ(windows_.created.size(), 1u);
    EXPECT_EQ(windows_.created[0].url, "/?view=intent");
    EXPECT_TRUE(windows_.created[0].always_on_top);
    EXPECT_EQ(windows_.created[0].unheard_close_event, "intent-closed");
    EXPECT_TRUE(windows_.created[0].decorations);
    EXPECT_EQ(windows_.created[0].width, 420);

    for (const char* url : {"https://evil.example/", "//evil.example/x", "file:///etc/passwd",
                            "javascript:1", "data:text/html,x"}) {
        std::string args = std::string(R"({"label":"ui-x","options":{"url":")") + url + R"("}})";
        auto a = call("main", "plugin:webview|create_webview_window", args);
        EXPECT_FALSE(a.ok) << url;
    }
    EXPECT_FALSE(call("main", "plugin:webview|create_webview_window",
                      R"({"label":"bad label","options":{}})")
                     .ok);
    auto bad = call("main", "plugin:webview|create_webview_window",
                    R"({"label":"ui-y","options":{"width":"wide"}})");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.text.find("width"), std::string::npos) << bad.text;
    EXPECT_EQ(windows_.created.size(), 1u);
}

TEST_F(PageCallsTest, WindowOperationsAnswerOrFailByLabel) {
    auto pos = call("main", "plugin:window|outer_position", R"({"label":"main"})");
    EXPECT_EQ(pos.text, R"({"x":10,"y":20})");
    EXPECT_EQ(call("main", "plugin:window|set_focus", R"({"label":"ui-gone"})").text,
              "window not found: ui-gone");
    EXPECT_TRUE(
        call("main", "plugin:window|set_ignore_cursor_events", R"({"label":"main","ignore":true})")
            .ok);
    EXPECT_TRUE(windows_.ignore["main"]);
    EXPECT_FALSE(call("main", "plugin:window|set_position", R"({"label":"main","x":"1"})").ok);
    EXPECT_FALSE(call("main", "plugin:window|set_focus", "[1]").ok);
}

TEST_F(PageCallsTest, ShapesAreRectanglesInsideTheWindowOrRefused) {
    auto shaped = call("main", "plugin:window|set_shape",
                       R"({"label":"main","rects":[0,0,300,300,16,63,2,1]})");
    EXPECT_EQ(shaped.text, "true");
    EXPECT_EQ(windows_.shapes["main"], (std::vector<ShapeRect>{{0, 0, 300, 300}, {16, 63, 2, 1}}));
    EXPECT_EQ(call("main", "plugin:window|set_shape", R"({"label":"main","rects":[]})").text,
              "true");
    EXPECT_TRUE(windows_.shapes["main"].empty());
    EXPECT_EQ(call("main", "plugin:window|set_shape", R"({"label":"ui-gone","rects":[]})").text,
              "window not found: ui-gone");
    for (const char* bad : {
             R"({"label":"main"})",
             R"({"label":"main","rects":{}})",
             R"({"label":"main","rects":[0,0,1]})",
             R"({"label":"main","rects":[0,0,1,1,0]})",
             R"({"label":"main","rects":[[0,0,1,1]]})",
             R"({"label":"main","rects":[-1,0,1,1]})",
             R"({"label":"main","rects":[0,0,0,1]})",
             R"({"label":"main","rects":[0,0,1.5,1]})",
             R"({"label":"main","rects":[0,0,1,16385]})",
             R"({"label":"main","rects":["0",0,1,1]})",
         }) {
        EXPECT_FALSE(call("main", "plugin:window|set_shape", bad).ok) << bad;
    }
    EXPECT_TRUE(windows_.shapes["main"].empty()) << "a refused shape changes nothing";
}

TEST_F(PageCallsTest, AShapeIsTheUnionOfPartsKeptUnderNumbers) {
    using Rects = std::vector<ShapeRect>;
    auto shape = [this](const char* parts) {
        return call("main", "plugin:window|set_shape",
                    std::string(R"({"label":"main","parts":)") + parts + "}");
    };
    EXPECT_EQ(shape(R"([{"id":1,"rects":[0,0,2,2]},{"id":2,"rects":[2,0,2,2]}])").text, "true");
    EXPECT_EQ(windows_.shapes["main"], (Rects{{0, 0, 2, 2}, {2, 0, 2, 2}}));
    // Named later, alone or beside a part not kept.
    EXPECT_EQ(shape(R"([{"id":1}])").text, "true");
    EXPECT_EQ(windows_.shapes["main"], (Rects{{0, 0, 2, 2}}));
    EXPECT_EQ(shape(R"([{"id":2},{"rects":[9,9,1,1]}])").text, "true");
    EXPECT_EQ(windows_.shapes["main"], (Rects{{2, 0, 2, 2}, {9, 9, 1, 1}}));
    // A number given again stands for its new shape.
    shape(R"([{"id":1,"rects":[5,5,1,1]}])");
    shape(R"([{"id":2}])");
    shape(R"([{"id":1}])");
    EXPECT_EQ(windows_.shapes["main"], (Rects{{5, 5, 1, 1}}));

    auto unknown = shape(R"([{"id":1},{"id":3}])");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.text, "unknown shape: 3");
    // A shape refused is not kept, nor are its parts.
    EXPECT_FALSE(call("main", "plugin:window|set_shape",
                      R"({"label":"ui-gone","parts":[{"id":4,"rects":[]}]})")
                     .ok);
    EXPECT_FALSE(shape(R"([{"id":4}])").ok);
    EXPECT_FALSE(shape(R"([{"id":6,"rects":[0,0,1,1]},{"id":7}])").ok);
    EXPECT_FALSE(shape(R"([{"id":6}])").ok);
    for (const char* bad :
         {R"({"label":"main","parts":[{"id":1.5}]})", R"({"label":"main","parts":[{"id":"1"}]})",
          R"({"label":"main","parts":[{}]})", R"({"label":"main","parts":[1]})",
          R"({"label":"main","parts":{"id":1}})",
          R"({"label":"main","parts":[{"rects":[0,0,1],"id":5}]})"}) {
        EXPECT_FALSE(call("main", "plugin:window|set_shape", bad).ok) << bad;
    }
    EXPECT_EQ(windows_.shapes["main"], (Rects{{5, 5, 1, 1}})) << "a refused call changes nothing";
}

TEST_F(PageCallsTest, KeptShapesGoWithTheirPage) {
    windows_.open.push_back("ui-other");
    call("main", "plugin:window|set_shape",
         R"({"label":"main","parts":[{"id":1,"rects":[0,0,2,2]}]})");
    call("main", "plugin:window|set_shape",
         R"({"label":"ui-other","parts":[{"id":1,"rects":[1,1,2,2]}]})");
    calls_.forget_page("main");
    auto gone = call("main", "plugin:window|set_shape", R"({"label":"main","parts":[{"id":1}]})");
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.text, "unknown shape: 1");
    EXPECT_TRUE(
        call("main", "plugin:window|set_shape", R"({"label":"ui-other","parts":[{"id":1}]})").ok)
        << "another window's shapes stay";
}

TEST_F(PageCallsTest, AShapeOfTooManyRectanglesIsRefused) {
    auto list = [](std::size_t n) {
        std::string list;
        for (std::size_t i = 0; i < n; ++i) {
            list +=
                (i ? "," : "") + std::to_string(i % 300) + "," + std::to_string(i / 300) + ",1,1";
        }
        return "[" + list + "]";
    };
    auto shape = [this](const std::string& args) {
        return call("main", "plugin:window|set_shape", R"({"label":"main",)" + args + "}");
    };
    EXPECT_TRUE(shape(R"("rects":)" + list(1024)).ok);
    EXPECT_EQ(windows_.shapes["main"].size(), 1024u);
    EXPECT_FALSE(shape(R"("rects":)" + list(1025)).ok);
    EXPECT_TRUE(
        shape(R"("parts":[{"rects":)" + list(24) + R"(},{"rects":)" + list(1000) + "}]").ok);
    EXPECT_FALSE(
        shape(R"("parts":[{"id":1,"rects":)" + list(25) + R"(},{"rects":)" + list(1000) + "}]").ok)
        << "the bound holds for the union of the parts";
    EXPECT_FALSE(shape(R"("parts":[{"id":1}])").ok) << "a part of a refused shape is not kept";
    EXPECT_EQ(windows_.shapes["main"].size(), 1024u) << "a refused shape changes nothing";
}

TEST(KeptShapesTest, KeepsTheNewestShapesOfEachWindow) {
    KeptShapes kept(2);
    kept.keep("main", 1, {{0, 0, 1, 1}});
    kept.keep("main", 2, {{0, 0, 2, 2}});
    kept.keep("other", 1, {{9, 9, 9, 9}});
    kept.keep("main", 1, {{0, 0, 3, 3}});  // given again: now the newest
    kept.keep("main", 3, {{0, 0, 4, 4}});
    EXPECT_EQ(kept.find("main", 2), nullptr);
    ASSERT_NE(kept.find("main", 1), nullptr);
    EXPECT_EQ(*kept.find("main", 1), (std::vector<ShapeRect>{{0, 0, 3, 3}}));
    ASSERT_NE(kept.find("main", 3), nullptr);
    ASSERT_NE(kept.find("other", 1), nullptr);
    EXPECT_EQ(kept.find("nowhere", 1), nullptr);
}

TEST_F(PageCallsTest, PicturesAreRenewedForExistingWindowsOnly) {
    EXPECT_EQ(call("main", "plugin:window|renew_picture", R"({"label":"main"})").text, "true");
    EXPECT_EQ(windows_.renewals, 1);
    EXPECT_EQ(call("main", "plugin:window|renew_picture", R"({"label":"ui-gone"})").text,
              "window not found: ui-gone");
    EXPECT_FALSE(call("main", "plugin:window|renew_picture", R"({"label":7})").ok);
    EXPECT_EQ(windows_.renewals, 1);
}

TEST_F(PageCallsTest, EventsReachListeningWindowsOnly) {
    call("main", "plugin:event|listen", R"({"event":"switch-tab"})");
    call("ui-preferences", "plugin:event|listen", R"({"event":"switch-tab"})");
    call("ui-preferences", "plugin:event|listen", R"({"event":"other"})");

    call("main", "plugin:event|emit", R"({"event":"switch-tab","payload":{"tab":"pet"}})");
    call("main", "plugin:event|emit_to",
         R"({"target":"ui-preferences","event":"switch-tab","payload":{"tab":"stats"}})");
    hub_.emit("other", "null");
    EXPECT_EQ(delivered_, (std::vector<std::string>{
                              R"(main switch-tab {"tab":"pet"})",
                              R"(ui-preferences switch-tab {"tab":"pet"})",
                              R"(ui-preferences switch-tab {"tab":"stats"})",
                              "ui-preferences other null",
                          }));

    delivered_.clear();
    call("main", "plugin:event|unlisten", R"({"event":"switch-tab"})");
    hub_.forget_window("ui-preferences");
    hub_.emit("switch-tab", "1");
    EXPECT_TRUE(delivered_.empty());
}

TEST_F(PageCallsTest, DialogsAnswerTheChosenButtonsLabel) {
    dialogs_.answer_ok = false;
    auto a = call("main", "plugin:dialog|message",
                  R"({"message":"Sure?","title":"Start over?","kind":"warning",
                      "okLabel":"Start over","cancelLabel":"Cancel"})");
    EXPECT_EQ(a.text, R"("Cancel")");
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].kind, DialogKind::warning);
    EXPECT_EQ(dialogs_.shown[0].ok_text(), "Start over");

    // One button: closing it any way answers that button.
    EXPECT_EQ(call("main", "plugin:dialog|message", R"({"message":"Done"})").text, R"("OK")");
}

TEST_F(PageCallsTest, ResourcePathsStayInsideTheFolder) {
    EXPECT_EQ(call("main", "plugin:path|resolve_directory",
                   R"({"path":"videos/alligator","directory":"resource"})")
                  .text,
              R"("/res/videos/alligator")");
    EXPECT_FALSE(call("main", "plugin:path|resolve_directory", R"({"path":"../etc"})").ok);
    EXPECT_FALSE(
        call("main", "plugin:path|resolve_directory", R"({"path":"x","directory":"home"})").ok);
}

TEST(CommandResponderTest, AnswersOnceAndRejectsWhenDropped) {
    std::vector<std::string> replies;
    auto record = [&](bool ok, std::string t) { replies.push_back((ok ? "ok " : "err ") + t); };
    {
        CommandResponder r("a", record);
        r.resolve("1");
        r.reject("late");
    }
    { CommandResponder r("get_x", record); }
    EXPECT_EQ(replies, (std::vector<std::string>{"ok 1", "err command get_x was not answered"}));
}

}  // namespace
