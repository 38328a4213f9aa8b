// Opens the built pages in the real framework and checks them from inside each webview:
// the pet window "main" and the Preferences and Classify windows, as the window opener addresses
// them. Prints one line per check ("ok ..." or "FAIL ...") and exits 0 when all passed.
// Usage: ui_pages_harness (run on an X display; see tests/support/with-xvfb.sh)
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "platform/application.h"
#include "platform/application_impl.h"

const pondrik::EmbeddedAssets& ui_pages();

namespace {

using nlohmann::json;
using namespace pondrik;
namespace fs = std::filesystem;

// Runs in each page. It also tries what the security policy must refuse (a script added at run
// time, eval) and allow (a style attribute). Everything else is read back from the document.
constexpr const char* kProbe = R"JS(
(() => {
  const q = (s) => document.querySelector(s);
  const css = (el) => el ? getComputedStyle(el) : null;
  const screen = q('.prefs-tab.active') || q('.classify-domain') ||
      (location.search === '' && document.readyState === 'complete');
  if (!screen) return JSON.stringify({ready: false});
  window.__probe = 'not run';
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
  // The policy as the page's own response carried it.
  const self = new XMLHttpRequest();
  self.open('GET', location.href, false);
  self.send();
  return JSON.stringify({
    ready: true,
    origin: location.origin,
    bodyClasses: [...document.body.classList].join(' '),
    rootBackground: css(document.documentElement).backgroundColor,
    canvas: css(q('#pet-canvas')).display,
    styleSheets: document.styleSheets.length,
    activeTab: q('.prefs-tab.active')?.dataset.tab ?? null,
    domain: q('.classify-domain')?.textContent ?? null,
    injectedScript: window.__probe,
    eval: evalResult,
    styleAttribute: barWidth,
    policy: self.getResponseHeader('Content-Security-Policy'),
  });
})()
)JS";

struct Expectation {
    std::string url;
    json expected;  // members the probe must answer exactly
};

int failures = 0;
void check(bool ok, const std::string& what) {
    std::cout << (ok ? "ok " : "FAIL ") << what << std::endl;
    if (!ok) {
        ++failures;
    }
}

struct Run {
    Application* app = nullptr;
    fs::path tmp;                                // removed before exiting
    std::map<std::string, Expectation> pending;  // by label
    int ticks = 0;
};

struct ProbeCall {
    Run* run;
    std::string label;
};

void on_probe(GObject* source, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<ProbeCall*>(data);
    Run* run = call->run;
    auto it = run->pending.find(call->label);
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error != nullptr) {
        g_error_free(error);
    } else if (it != run->pending.end()) {
        char* text = jsc_value_to_string(value);
        json seen = json::parse(text, nullptr, false);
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
            run->pending.erase(it);
        }
    }
    if (value != nullptr) {
        g_object_unref(value);
    }
    delete call;
}

gboolean tick(gpointer data) {
    auto* run = static_cast<Run*>(data);
    if (run->pending.empty() || ++run->ticks > 240) {  // 60 s
        for (const auto& [label, e] : run->pending) {
            check(false, label + " never showed its screen (" + e.url + ")");
        }
        std::error_code ignored;
        fs::remove_all(run->tmp, ignored);
        run->app->process().exit(failures == 0 && run->pending.empty() ? 0 : 1);
    }
    for (const auto& [label, e] : run->pending) {
        WebWindow* w = run->app->internals().find(label);
        if (w == nullptr) {
            continue;
        }
        webkit_web_view_evaluate_javascript(w->view, kProbe, -1, nullptr, nullptr, nullptr,
                                            on_probe, new ProbeCall{run, label});
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main() {
    // The pages resolve the animal's clip folder and the picture folder at start.
    fs::path tmp = fs::temp_directory_path() / ("ui-pages-" + std::to_string(getpid()));
    fs::create_directories(tmp / "resources" / "videos" / "alligator");
    fs::create_directories(tmp / "resources" / "images");

    ApplicationOptions options;
    options.context = build_app_context();
    options.pages = &ui_pages();
    options.resource_dir = tmp / "resources";
    options.webview_data_dir = tmp / "webdata";
    Application app(std::move(options));
    app.set_command_handler([](Invocation&) { return false; });

    const json dark = "rgb(18, 18, 30)";
    const json refused = {
        {"injectedScript", "not run"}, {"eval", "refused"}, {"styleAttribute", "37px"}};
    Run run{&app, tmp, {}};
    auto expect = [&](const std::string& label, const std::string& url, json members) {
        members.update(refused);
        members["origin"] = "pondrik://localhost";
        members["styleSheets"] = 1;
        run.pending[label] = Expectation{url, members};
    };
    expect("main", "index.html",
           {{"bodyClasses", ""}, {"rootBackground", "rgba(0, 0, 0, 0)"}, {"canvas", "block"}});
    expect("ui-preferences", "/?view=preferences&tab=rules",
           {{"bodyClasses", "ui-mode"},
            {"rootBackground", dark},
            {"canvas", "none"},
            {"activeTab", "rules"}});
    expect("ui-classify", "/?view=classify&domain=%3Cb%3Enews%3C%2Fb%3E.example",
           {{"bodyClasses", "ui-mode"},
            {"rootBackground", dark},
            {"canvas", "none"},
            {"domain", "<b>news</b>.example"}});

    app.set_setup([&run](Application& a) -> ErrorText {
        for (const auto& [label, e] : run.pending) {
            if (label == "main") {
                continue;
            }
            WindowOptions o;
            o.label = label;
            o.url = e.url;
            o.title = label;
            o.width = 480;
            o.height = 520;
            if (ErrorText err = a.windows().create(o)) {
                return err;
            }
        }
        g_timeout_add(250, tick, &run);
        return std::nullopt;
    });
    return app.run();
}
