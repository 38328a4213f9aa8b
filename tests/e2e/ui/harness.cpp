// Opens the built pages in the real framework and checks them from inside each webview:
// the pet window "main", the Preferences window on each of its tabs, onboarding and the intent and
// classify prompts, as the window opener addresses them. Any page error, unhandled rejection or
// security-policy violation in any window fails the run. Prints one line per check ("ok ..." or
// "FAIL ...") and exits 0 when all passed. Once the intent prompt has shown, the harness closes it
// through the window manager, as its title bar would, and checks that the pet page heard
// "intent-closed" once.
// Usage: ui_pages_harness (run on an X display; see tests/support/with-xvfb.sh)
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/user_config.h"
#include "platform/application.h"
#include "platform/application_impl.h"

const pondrik::EmbeddedAssets& ui_pages();

namespace {

using Json = nlohmann::json;
using namespace pondrik;
namespace fs = std::filesystem;

// Installed before any page script runs. The probe's own attempts below are the only violations
// that are expected: it counts them in, by what they block (the report carries no sample).
constexpr const char* kErrorHook = R"JS(
(() => {
  window.__harnessHooked = true;
  const report = (kind, text) => {
    try { webkit.messageHandlers.harness.postMessage(kind + ': ' + text); } catch (e) {}
  };
  const describe = (v) => (v && v.stack) ? `${v}\n${v.stack}` : String(v);
  addEventListener('error', (e) =>
      report('page error', `${describe(e.error ?? e.message)} (${e.filename}:${e.lineno})`));
  addEventListener('unhandledrejection', (e) => report('unhandled rejection', describe(e.reason)));
  // The names of the events delivered to the page, in order.
  window.__delivered = [];
  const host = (window.__PONDRIK__ ??= {});
  let deliver = null;
  Object.defineProperty(host, 'deliver', {
    configurable: true,
    get: () => (name, payload) => {
      window.__delivered.push(name);
      return deliver?.(name, payload);
    },
    set: (f) => { deliver = f; },
  });
  document.addEventListener('securitypolicyviolation', (e) => {
    const expected = window.__probeViolations ?? {};
    if (expected[e.blockedURI] > 0) {
      --expected[e.blockedURI];
      return;
    }
    report('security-policy violation',
        `${e.violatedDirective} blocked ${e.blockedURI} ${e.sample} (${e.sourceFile}:${e.lineNumber})`);
  });
  // Logged failures do not fail the run (commands the harness does not answer fail), but they
  // are shown to explain a screen that never came.
  const error = console.error.bind(console);
  console.error = (...args) => {
    report('console', args.map(describe).join(' '));
    error(...args);
  };
})();
)JS";

// Runs in each page. It also tries what the security policy must refuse (a script added at run
// time, eval) and allow (a style attribute). Everything else is read back from the document.
constexpr const char* kProbe = R"JS(
(() => {
  const q = (s) => document.querySelector(s);
  const css = (el) => el ? getComputedStyle(el) : null;
  // The pet window counts as shown once its canvas has drawn a clip of the real resources.
  const pet = q('#pet-canvas');
  let petDrawn = null;
  if (pet && css(pet).display !== 'none' && pet.width > 0) {
    const pixels = pet.getContext('2d').getImageData(0, 0, pet.width, pet.height).data;
    petDrawn = false;
    for (let i = 3; i < pixels.length && !petDrawn; i += 4) petDrawn = pixels[i] === 255;
  }
  const tabShown = q('.prefs-tab.active') && q('.prefs-content')?.childElementCount > 0 &&
      !q('.prefs-loading') && !q('.pk-loading');
  const screen = location.protocol === 'pondrik:' && (tabShown || q('.classify-domain') ||
      q('#onboarding-root')?.childElementCount > 0 || q('#intent-prompt .intent-title') ||
      (location.search === '' && document.readyState === 'complete' && petDrawn));
  if (!screen) return JSON.stringify({ready: false});
  window.__probe = 'not run';
  const expected = (window.__probeViolations ??= {inline: 0, eval: 0});
  ++expected.inline;
  ++expected.eval;
  const s = document.createElement('script');
  s.textContent = 'window.__probe = "ran"';
  document.head.append(s);
  let evalResult;
  try { evalResult = eval('"ran"'); } catch (e) { evalResult = 'refused'; }
  // Pages set looks at run time through style attributes (bar widths and the like).
  const bar = document.createElement('div');
  bar.setAttribute('style', 'position: absolute; width: 37px');
  document.body.append(bar);
  const barWidth = css(bar).width;
  bar.remove();
  // An emoji of the pages drawn by the installed fonts: a colour font gives coloured pixels, an
  // outline or empty box gives grey ones at most.
  const sample = document.createElement('canvas');
  sample.width = sample.height = 40;
  const ink = sample.getContext('2d');
  ink.font = '28px sans-serif';
  ink.textBaseline = 'top';
  ink.fillStyle = '#000';
  ink.fillText('\u{1F512}', 4, 4);
  const drawn = ink.getImageData(0, 0, 40, 40).data;
  let emojiInColour = false;
  for (let i = 0; i < drawn.length && !emojiInColour; i += 4) {
    const [r, g, b, a] = [drawn[i], drawn[i + 1], drawn[i + 2], drawn[i + 3]];
    emojiInColour = a > 128 && Math.max(r, g, b) - Math.min(r, g, b) > 60;
  }
  // A sign of the pages that fonts without colour must serve: it must come out unlike a character
  // that no font holds, which draws as the font's empty box.
  const glyph = (text) => {
    ink.clearRect(0, 0, 40, 40);
    ink.font = `28px ${css(document.body).fontFamily}`;
    ink.fillText(text, 4, 4);
    return ink.getImageData(0, 0, 40, 40).data;
  };
  const missing = glyph('\u0378');
  const sign = glyph('\u24D8');
  const infoSignDrawn = sign.some((v, i) => v !== missing[i]) && sign.some((v, i) => i % 4 === 3 && v > 128);
  // Words of the other platform's system that must not reach a user here.
  const macWords = document.body.innerText.match(/\b(Mac|macOS|Apple Silicon|System Settings|Privacy list)\b|Apple's/g) ?? [];
  const root = document.scrollingElement;
  // The policy as the page's own response carried it.
  const self = new XMLHttpRequest();
  self.open('GET', location.href, false);
  self.send();
  return JSON.stringify({
    ready: true,
    origin: location.origin,
    bodyClasses: [...document.body.classList].join(' '),
    rootBackground: css(document.documentElement).backgroundColor,
    canvas: css(pet).display,
    petDrawn,
    styleSheets: document.styleSheets.length,
    activeTab: q('.prefs-tab.active')?.dataset.tab ?? null,
    rulesPanel: q('[data-rules-tab][aria-selected="true"]')?.dataset.rulesTab ?? null,
    onboardingStep: q('.ob-eyebrow')?.textContent ?? null,
    chartsDrawn: !!q('.prefs-content svg'),
    domain: q('.classify-domain')?.textContent ?? null,
    onboarding: !!q('#onboarding-root'),
    intent: q('#intent-prompt .intent-title')?.textContent ?? null,
    hooked: window.__harnessHooked === true,
    injectedScript: window.__probe,
    eval: evalResult,
    styleAttribute: barWidth,
    emojiInColour,
    infoSignDrawn,
    macWords,
    overflow: root.scrollWidth > root.clientWidth,
    policy: self.getResponseHeader('Content-Security-Policy'),
  });
})()
)JS";

struct Expectation {
    std::string url;
    Json expected;  // members the probe must answer exactly
    // Taken in turn once the current screen shows: a script that moves the page on, and what the
    // probe must then answer besides.
    std::vector<std::pair<std::string, Json>> next;
    // One probe at a time per window: an answer from before a tab was chosen must not be read
    // against the next tab.
    bool probing = false;
};

int failures = 0;
void check(bool ok, const std::string& what) {
    std::cout << (ok ? "ok " : "FAIL ") << what << std::endl;
    if (!ok) {
        ++failures;
    }
}

// Closing the intent prompt through the window manager, once it has shown.
enum class IntentClose { waiting, asked, gone, done };

struct Run {
    Application* app = nullptr;
    fs::path tmp;                                // removed before exiting
    std::map<std::string, Expectation> pending;  // by label
    int ticks = 0;
    int shots = 0;         // screenshots taken, numbering their files
    int settle_ticks = 0;  // after the last screen showed: late errors still count
    IntentClose intent_close = IntentClose::waiting;
    int gone_ticks = 0;  // since the intent window went: a second "intent-closed" may follow
};

// What a pager or the title bar's close button does: asks the window manager, which asks the
// window (WM_DELETE_WINDOW).
void ask_window_manager_to_close(WebWindow* w) {
    GdkWindow* gdk = gtk_widget_get_window(w->window);
    Display* display = GDK_WINDOW_XDISPLAY(gdk);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = GDK_WINDOW_XID(gdk);
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // source: a pager, on the user's behalf
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

void on_intent_closed_count(GObject* source, GAsyncResult* result, gpointer data) {
    auto* run = static_cast<Run*>(data);
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
    const int count = value ? jsc_value_to_int32(value) : -1;
    if (value) {
        g_object_unref(value);
    }
    if (run->intent_close != IntentClose::gone) {
        return;
    }
    if (count > 1 || ++run->gone_ticks > 8) {  // 2 s for the event to arrive, or a second one
        check(count == 1,
              "closing the intent prompt through the window manager tells the pet "
              "page once (\"intent-closed\" heard " +
                  std::to_string(count) + " times)");
        run->intent_close = IntentClose::done;
    }
}

// The intent prompt is closed through the window manager once it has shown and the pet page
// listens; then the pet page must hear "intent-closed" exactly once.
void step_intent_close(Run* run) {
    Application::Impl& internals = run->app->internals();
    WebWindow* intent = internals.find("ui-intent");
    switch (run->intent_close) {
        case IntentClose::waiting:
            // In use, the pet page has long started (and listens) when a prompt closes.
            if (intent && !run->pending.contains("ui-intent") &&
                internals.hub.listens("main", "intent-closed")) {
                ask_window_manager_to_close(intent);
                run->intent_close = IntentClose::asked;
            }
            break;
        case IntentClose::asked:
            if (!intent) {
                run->intent_close = IntentClose::gone;
            }
            break;
        case IntentClose::gone:
            if (WebWindow* pet = internals.find("main")) {
                webkit_web_view_evaluate_javascript(
                    pet->view, "window.__delivered.filter((n) => n === 'intent-closed').length", -1,
                    nullptr, nullptr, nullptr, on_intent_closed_count, run);
            }
            break;
        case IntentClose::done:
            break;
    }
}

void on_page_report(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer data) {
    const auto* label = static_cast<const std::string*>(data);
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(message));
    std::string report = text;
    g_free(text);
    if (report.starts_with("console: ")) {
        std::cout << "(" << *label << " logged) " << report.substr(9) << std::endl;
    } else {
        check(false, *label + " " + report);
    }
}

// Must be called before the window's first page load gets under way (the probe checks "hooked").
void hook_errors(WebWindow* w) {
    WebKitUserScript* script =
        webkit_user_script_new(kErrorHook, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(w->content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler(w->content, "harness");
    g_signal_connect(w->content, "script-message-received::harness", G_CALLBACK(on_page_report),
                     &w->label);
}

struct ProbeCall {
    Run* run;
    std::string label;
};

// With PONDRIK_UI_SHOTS naming a folder, each screen the probe passed is saved there as NAME.png,
// for a person to look at.
void on_snapshot(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::string> path(static_cast<std::string*>(data));
    GError* error = nullptr;
    cairo_surface_t* picture =
        webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (picture == nullptr) {
        g_clear_error(&error);
        return;
    }
    cairo_surface_write_to_png(picture, path->c_str());
    cairo_surface_destroy(picture);
}

void save_screenshot(WebKitWebView* view, const std::string& name) {
    const char* folder = g_getenv("PONDRIK_UI_SHOTS");
    if (folder == nullptr) {
        return;
    }
    webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 nullptr, on_snapshot,
                                 new std::string(std::string(folder) + "/" + name + ".png"));
}

void on_probe(GObject* source, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<ProbeCall*>(data);
    Run* run = call->run;
    auto it = run->pending.find(call->label);
    if (it != run->pending.end()) {
        it->second.probing = false;
    }
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error != nullptr) {
        g_error_free(error);
    } else if (it != run->pending.end()) {
        char* text = jsc_value_to_string(value);
        Json seen = Json::parse(text, nullptr, false);
        g_free(text);
        if (seen.is_object() && seen.value("ready", false)) {
            const std::string& label = it->first;
            for (const auto& [key, want] : it->second.expected.items()) {
                check(seen.contains(key) && seen[key] == want,
                      label + " " + key + " = " + want.dump() + " (seen " +
                          (seen.contains(key) ? seen[key].dump() : "nothing") + ")");
            }
            std::string policy = seen.value("policy", "");
            check(policy.starts_with("default-src 'self'; ") &&
                      policy.find("; script-src 'self' 'sha256-") != std::string::npos &&
                      policy.find("; style-src 'self' 'unsafe-inline';") != std::string::npos,
                  label + " is served with the security policy, its scripts hashed: " + policy);
            save_screenshot(WEBKIT_WEB_VIEW(source), label + "-" + std::to_string(++run->shots));
            if (it->second.next.empty()) {
                run->pending.erase(it);
            } else {
                auto [script, members] = it->second.next.front();
                it->second.next.erase(it->second.next.begin());
                it->second.expected.update(members);
                webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(source), script.c_str(), -1,
                                                    nullptr, nullptr, nullptr, nullptr, nullptr);
            }
        }
    }
    if (value != nullptr) {
        g_object_unref(value);
    }
    delete call;
}

gboolean tick(gpointer data) {
    auto* run = static_cast<Run*>(data);
    step_intent_close(run);
    bool settled = run->pending.empty() && run->intent_close == IntentClose::done &&
                   ++run->settle_ticks > 8;  // 2 s
    if (settled || ++run->ticks > 240) {     // 60 s
        for (const auto& [label, e] : run->pending) {
            check(false, label + " never showed its screen (" + e.url + ")");
        }
        if (run->intent_close != IntentClose::done) {
            const char* why = run->intent_close == IntentClose::waiting ? "never tried"
                              : run->intent_close == IntentClose::asked
                                  ? "the window stayed"
                                  : "the pet page's events could not be read";
            check(false,
                  std::string("the intent prompt closed through the window manager: ") + why);
        }
        std::error_code ignored;
        fs::remove_all(run->tmp, ignored);
        run->app->process().exit(failures == 0 && run->pending.empty() ? 0 : 1);
    }
    for (auto& [label, e] : run->pending) {
        WebWindow* w = run->app->internals().find(label);
        if (w == nullptr || e.probing) {
            continue;
        }
        e.probing = true;
        webkit_web_view_evaluate_javascript(w->view, kProbe, -1, nullptr, nullptr, nullptr,
                                            on_probe, new ProbeCall{run, label});
    }
    return G_SOURCE_CONTINUE;
}

// Small answers to what the pages ask at start, so that their screens fill as they would in the
// program: the default settings, and for any day its first half hour of work with one pomodoro.
// Every other command is unknown (the pages must cope with that too).
bool answer_command(Invocation& call) {
    if (call.command == "get_config") {
        call.responder->resolve(
            write_user_config(UserConfig::defaults(), pondrik::json::Style::compact));
        return true;
    }
    if (call.command == "get_sessions_for_date") {
        std::string date = Json::parse(call.args_json, nullptr, false).value("date", "2026-01-01");
        auto at = [&](const char* hhmm) { return date + "T" + hhmm + ":00+00:00"; };
        auto activity = [&](const char* hhmm, const char* app, const char* state) {
            return Json{{"type", "activity"}, {"ts", at(hhmm)},          {"state", state},
                        {"bundle_id", app},   {"window_title", nullptr}, {"browser_url", nullptr},
                        {"music", false}};
        };
        Json records = {activity("00:00", "org.gnome.TextEditor", "coding"),
                        activity("00:04", "org.gnome.TextEditor", "coding"),
                        activity("00:08", "org.mozilla.firefox", "social"),
                        activity("00:12", "org.gnome.TextEditor", "coding"),
                        {{"type", "pomodoro"},
                         {"ts", at("00:25")},
                         {"start_ts", at("00:00")},
                         {"duration_secs", 1500},
                         {"primary_state", "coding"},
                         {"pomodoro_number", 1},
                         {"focus_mode", "focused"}},
                        {{"type", "intent"},
                         {"ts", at("00:01")},
                         {"pomodoro_number", 1},
                         {"elapsed_secs", 30},
                         {"text", "<b>ship</b> it"},
                         {"primary_state", "coding"},
                         {"kind", "typed"}}};
        call.responder->resolve(records.dump());
        return true;
    }
    if (call.command == "llm_is_available") {
        call.responder->resolve("false");
        return true;
    }
    return false;
}

}  // namespace

int main() {
    // The canned day is in UTC; so are the pages.
    setenv("TZ", "UTC", 1);
    tzset();
    fs::path tmp = fs::temp_directory_path() / ("ui-pages-" + std::to_string(getpid()));
    fs::create_directories(tmp);

    ApplicationOptions options;
    options.context = build_app_context();
    options.pages = &ui_pages();
    // The real clips and pictures: the pet window must play them.
    options.resource_dir = PONDRIK_RESOURCE_DIR;
    options.webview_data_dir = tmp / "webdata";
    Application app(std::move(options));
    app.set_command_handler(answer_command);

    const Json dark = "rgb(18, 18, 30)";
    const Json refused = {
        {"injectedScript", "not run"}, {"eval", "refused"}, {"styleAttribute", "37px"}};
    Run run{&app, tmp, {}};
    auto expect = [&](const std::string& label, const std::string& url, Json members) {
        members.update(refused);
        members["origin"] = "pondrik://localhost";
        members["styleSheets"] = 1;
        members["hooked"] = true;
        members["emojiInColour"] = true;
        members["infoSignDrawn"] = true;
        members["macWords"] = Json::array();
        members["overflow"] = false;
        run.pending[label] = Expectation{url, members, {}};
    };
    expect("main", "index.html",
           {{"bodyClasses", ""},
            {"rootBackground", "rgba(0, 0, 0, 0)"},
            {"canvas", "block"},
            {"petDrawn", true}});
    expect("ui-preferences", "/?view=preferences&tab=pet",
           {{"bodyClasses", "ui-mode"},
            {"rootBackground", dark},
            {"canvas", "none"},
            {"activeTab", "pet"}});
    auto click = [](const std::string& selector, int times = 1) {
        std::string one = "document.querySelector('" + selector + "').click();";
        std::string all;
        for (int i = 0; i < times; ++i) {
            all += one;
        }
        return all;
    };
    run.pending["ui-preferences"].next = {
        {click(".prefs-tab[data-tab=\"rules\"]"), {{"activeTab", "rules"}}},
        {click("[data-rules-tab=behavior]"), {{"rulesPanel", "behavior"}}},
        {click(".prefs-tab[data-tab=\"goals\"]"),
         {{"activeTab", "goals"}, {"rulesPanel", nullptr}}},
        {click(".prefs-tab[data-tab=\"stats\"]"), {{"activeTab", "stats"}, {"chartsDrawn", true}}},
    };
    expect("ui-onboarding", "/?view=onboarding",
           {{"bodyClasses", "ui-mode onboarding-mode"}, {"canvas", "none"}, {"onboarding", true}});
    expect("ui-intent", "/?view=intent&payload=2%3A1500%3Acoding%3Afocus",
           {{"bodyClasses", "ui-mode"},
            {"rootBackground", dark},
            {"canvas", "none"},
            {"intent", "What are you working on?"}});
    expect("ui-classify", "/?view=classify&domain=%3Cb%3Enews%3C%2Fb%3E.example",
           {{"bodyClasses", "ui-mode"},
            {"rootBackground", dark},
            {"canvas", "none"},
            {"domain", "<b>news</b>.example"}});

    // The name and the permissions screens, past the welcome and the animal.
    run.pending["ui-onboarding"].next = {
        {click(".ob-footer .ob-btn-primary", 2), {{"onboardingStep", "Step 3 of 6"}}},
        {click(".ob-footer .ob-btn-primary"), {{"onboardingStep", "Step 4 of 6"}}},
    };

    app.set_setup([&run](Application& a) -> ErrorText {
        // The pet window exists already; its load has not begun before the main loop runs.
        hook_errors(a.internals().find("main"));
        for (const auto& [label, e] : run.pending) {
            if (label == "main") {
                continue;
            }
            WindowOptions o;
            o.label = label;
            o.url = e.url;
            o.title = label;
            // The sizes the window opener gives these views.
            bool prefs = label == "ui-preferences";
            o.width = prefs ? 760 : 480;
            o.height = prefs ? 620 : 580;
            if (ErrorText err = a.windows().create(o)) {
                return err;
            }
            hook_errors(a.internals().find(label));
        }
        g_timeout_add(250, tick, &run);
        return std::nullopt;
    });
    return app.run();
}
