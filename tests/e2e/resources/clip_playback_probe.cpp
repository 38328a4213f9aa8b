// clip_playback_probe RESOURCE_DIR ANIMAL: opens the pet window of the real framework on a test
// page that plays every clip under RESOURCE_DIR/videos/ANIMAL through the asset scheme
// (pages/probe.js). Prints one line per failing clip and a summary; exits 0 when every clip passes.
// Run it under tests/support/with-xvfb.sh.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/application.h"

const pondrik::EmbeddedAssets& clip_probe_pages();

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// [{"animal": ..., "clip": ...}] for every videos/<animal>/<clip>.mov, in name order.
json list_clips(const fs::path& resources, const std::string& animal) {
    json clips = json::array();
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(resources / "videos" / animal, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".mov") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        clips.push_back(
            {{"animal", file.parent_path().filename().string()}, {"clip", file.stem().string()}});
    }
    return clips;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: clip_playback_probe RESOURCE_DIR ANIMAL\n";
        return 2;
    }
    const fs::path resources = fs::absolute(argv[1]);
    const json clips = list_clips(resources, argv[2]);
    if (clips.empty()) {
        std::cerr << "no clips under " << (resources / "videos" / argv[2]) << "\n";
        return 1;
    }
    std::string data_dir = (fs::temp_directory_path() / "clip-probe-XXXXXX").string();
    if (!mkdtemp(data_dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }

    pondrik::ApplicationOptions options;
    options.context = pondrik::build_app_context();
    options.pages = &clip_probe_pages();
    options.resource_dir = resources;
    options.webview_data_dir = data_dir;
    pondrik::Application app(std::move(options));
    app.set_command_handler([&app, &clips](pondrik::Invocation& call) {
        const json args = json::parse(call.args_json, nullptr, false);
        if (call.command == "clips") {
            call.responder->resolve(clips.dump());
        } else if (call.command == "progress") {
            std::cout << args.value("done", 0) << " of " << args.value("of", 0) << " clips checked"
                      << std::endl;
            call.responder->resolve("null");
        } else if (call.command == "failed") {
            std::cout << "FAIL " << args.value("clip", "") << ": " << args.value("problem", "")
                      << std::endl;
            call.responder->resolve("null");
        } else if (call.command == "done") {
            const int failed = args.value("failed", -1);
            std::cout << args.value("passed", 0) << " passed, " << failed << " failed" << std::endl;
            call.responder->resolve("null");
            app.process().exit(failed == 0 ? 0 : 1);
        } else {
            return false;
        }
        return true;
    });
    const int status = app.run();
    std::error_code ec;
    fs::remove_all(data_dir, ec);
    return status;
}
