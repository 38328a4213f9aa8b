// clip_playback_probe RESOURCE_DIR: plays every clip under RESOURCE_DIR/videos in a WebKit view the
// way the pet page does (fetched over the asset scheme, played from a blob: address, drawn on a
// canvas) and checks that each one reaches readyState 4, draws something opaque and keeps its
// background transparent. Prints one line per failing clip and a summary; exits 0 when all pass.
// Runs under tests/support/with-xvfb.sh.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/resource_folder.h"
#include "framework/schemes.h"

namespace fs = std::filesystem;

namespace {

struct Probe {
    pondrik::ResourceFolder folder{""};
    std::string page;
    int exit_code = 1;
};

// The page: a few clips at a time, each fetched, turned into a blob: address and played muted and
// looping like the pet's loops (WebKit reports readyState 4 once such a clip is fully buffered).
constexpr const char* kScript = R"JS(
const post = (m) => window.webkit.messageHandlers.probe.postMessage(m);
const canvas = document.getElementById("c");
const ctx = canvas.getContext("2d", { willReadFrequently: true });
async function check(url) {
  const response = await fetch(url);
  if (!response.ok) return "fetch answered " + response.status;
  const blobUrl = URL.createObjectURL(await response.blob());
  const video = document.createElement("video");
  video.muted = true; video.playsInline = true; video.preload = "auto"; video.loop = true;
  video.src = blobUrl;
  try {
    // WebKit does not always fire an event when it reaches readyState 4, so it is also polled.
    const problem = await new Promise((resolve) => {
      const started = Date.now();
      const poll = setInterval(() => {
        if (video.error) finish("media error " + video.error.code);
        else if (video.readyState >= 4) finish(null);
        else if (Date.now() - started > 30000) finish("readyState " + video.readyState + " after 30 s");
      }, 50);
      const finish = (result) => { clearInterval(poll); resolve(result); };
      video.play().catch(() => {});
    });
    if (problem) return problem;
    ctx.clearRect(0, 0, 300, 300);
    ctx.drawImage(video, 0, 0, 300, 300);
    const pixels = ctx.getImageData(0, 0, 300, 300).data;
    if (pixels[3] !== 0) return "top-left corner has alpha " + pixels[3];
    let opaque = false;
    for (let i = 3; i < pixels.length; i += 4) if (pixels[i] === 255) { opaque = true; break; }
    return opaque ? null : "nothing opaque drawn";
  } finally {
    video.pause(); video.removeAttribute("src"); video.load(); URL.revokeObjectURL(blobUrl);
  }
}
(async () => {
  const queue = CLIPS.slice();
  let failed = 0;
  const worker = async () => {
    for (let url; (url = queue.shift()) !== undefined;) {
      let problem;
      try { problem = await check(url); } catch (e) { problem = String(e); }
      if (problem) { failed++; post("FAIL " + decodeURIComponent(url) + ": " + problem); }
    }
  };
  await Promise.all(Array.from({ length: 8 }, worker));
  post("DONE " + (CLIPS.length - failed) + " passed, " + failed + " failed");
})();
)JS";

std::string asset_url(const fs::path& file) {
    std::string url = std::string(pondrik::kAssetScheme) + "://localhost";
    for (const auto& part : file) {
        if (part == "/") {
            continue;
        }
        url += '/';
        for (unsigned char c : part.string()) {
            if (g_ascii_isalnum(c) || c == '-' || c == '_' || c == '.') {
                url += static_cast<char>(c);
            } else {
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", c);
                url += escaped;
            }
        }
    }
    return url;
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    const std::string path = webkit_uri_scheme_request_get_path(request);
    std::string body;
    const char* type = "text/html";
    if (path == "/probe.html") {
        body = probe->page;
    } else if (auto file = probe->folder.file_for_url_path(path)) {
        std::ifstream in(*file, std::ios::binary);
        body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        type = "video/quicktime";
    } else {
        GError* error =
            g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such resource: %s", path.c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_data(g_memdup2(body.data(), body.size()),
                                                               body.size(), g_free);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(body.size()), type);
    g_object_unref(stream);
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    std::printf("%s\n", text);
    std::fflush(stdout);
    if (g_str_has_prefix(text, "DONE ")) {
        probe->exit_code = g_str_has_suffix(text, " 0 failed") ? 0 : 1;
        gtk_main_quit();
    }
    g_free(text);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCE_DIR\n", argv[0]);
        return 2;
    }
    Probe probe;
    probe.folder = pondrik::ResourceFolder(fs::absolute(argv[1]));
    std::vector<std::string> urls;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(probe.folder.root() / "videos", ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".mov") {
            urls.push_back(asset_url(entry.path()));
        }
    }
    if (urls.empty()) {
        std::fprintf(stderr, "no clips under %s/videos\n", argv[1]);
        return 1;
    }
    std::sort(urls.begin(), urls.end());
    std::string list = "[";
    for (const auto& url : urls) {
        list += (list.size() > 1 ? ",\"" : "\"") + url + "\"";
    }
    list += "]";
    probe.page =
        "<!doctype html><canvas id=c width=300 height=300></canvas><script>const CLIPS = " + list +
        ";" + kScript + "</script>";

    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme(context, pondrik::kAssetScheme, serve, &probe, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, pondrik::kAssetScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, pondrik::kAssetScheme);
    WebKitUserContentManager* scripts = webkit_user_content_manager_new();
    g_signal_connect(scripts, "script-message-received::probe", G_CALLBACK(on_message), &probe);
    webkit_user_content_manager_register_script_message_handler(scripts, "probe");
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", scripts, nullptr));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 320);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(
        WEBKIT_WEB_VIEW(view),
        (std::string(pondrik::kAssetScheme) + "://localhost/probe.html").c_str());
    g_timeout_add_seconds(
        900,
        [](gpointer) -> gboolean {
            std::printf("gave up after 900 s\n");
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        nullptr);
    gtk_main();
    return probe.exit_code;
}
