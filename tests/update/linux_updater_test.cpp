#include "update/linux_updater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "../support/monitor_fakes.h"
#include "../support/temp_dir.h"
#include "local_http_server.h"
#include "signing.h"
#include "tar_builder.h"
#include "update/install_tree.h"
#include "update_fakes.h"

namespace pondrik {
namespace {

namespace fs = std::filesystem;
using testing::Route;

std::string noise(std::size_t n) {
    std::mt19937 gen(7);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(gen());
    return out;
}

class LinuxUpdaterTest : public ::testing::Test {
protected:
    LinuxUpdaterTest() {
        prefix_ = dir_.path() / "opt" / "pondrik";
        fs::create_directories(prefix_ / "bin");
        fs::create_directories(prefix_ / "share" / "pondrik");
        testing::write_file_text(prefix_ / "bin" / "pondrik", "old program");
        testing::write_file_text(prefix_ / "share" / "pondrik" / "old.txt", "old");
    }

    // The new version's tree: the program, a resource and a clip large enough for many chunks.
    static std::string new_package() {
        return testing::gzip(testing::make_tar({
            {"./", "", '5', 0755},
            {"./bin/", "", '5', 0755},
            {"./bin/pondrik", "new program", '0', 0755},
            {"./share/pondrik/new.txt", "new"},
            {"./share/pondrik/clip.webm", noise(200000)},
        }));
    }

    static std::string package_name(const std::string& version,
                                    const std::string& platform = update_platform_key()) {
        return "pondrik-" + version + "-" + platform + ".tar.gz";
    }

    // Signs the way the minisign tool does by default: the trusted comment names the file.
    std::string sign_for(const std::string& package,
                         const std::string& name = package_name("0.2.0"),
                         bool prehashed = true) const {
        return signer_.sign(package, prehashed, "timestamp:1700000000\tfile:" + name + "\thashed");
    }

    // Serves a manifest offering `version` with the package at `package_url`, by default the
    // local server's address of the release's file name.
    void publish(const std::string& version, const std::string& package,
                 const std::string& signature, bool content_length = true,
                 std::string package_url = "") {
        if (package_url.empty())
            package_url = server_.url("/" + package_name(version));
        server_.serve(
            "/latest.json",
            Route{R"({"version": ")" + version + R"(", "notes": "Faster pond.", "platforms": {")" +
                  update_platform_key() + R"(": {"url": ")" + package_url + R"(", "signature": ")" +
                  testing::to_base64(signature) + R"("}}})"});
        server_.serve(package_url.substr(package_url.rfind('/')), Route{package, content_length});
    }

    LinuxUpdaterSettings settings() {
        LinuxUpdaterSettings s;
        s.endpoint = server_.url("/latest.json");
        s.pubkey = signer_.public_key_setting();
        s.running_version = "0.1.70";
        s.install_prefix = prefix_;
        s.manifest_limits = {2, 3, 2};
        s.package_limits = {2, 10, 2};
        s.max_package_bytes = max_package_bytes_;
        return s;
    }

    UpdateApp app() {
        auto updater = LinuxUpdater::create(settings());
        EXPECT_TRUE(updater.ok());
        std::shared_ptr<Updater> shared = updater ? *updater : nullptr;
        return UpdateApp{
            events_,           dialogs_,
            process_,          [shared]() -> Result<std::shared_ptr<Updater>> { return shared; },
            "pondrik.invalid", &err_};
    }

    // The folder holding the prefix, as sorted lines (small files with their text).
    std::string tree() const {
        std::vector<std::string> lines;
        for (auto& e : fs::recursive_directory_iterator(dir_.path() / "opt")) {
            std::string line = e.path().lexically_relative(dir_.path() / "opt").string();
            if (e.is_regular_file() && e.file_size() < 100)
                line += "=" + testing::read_file_text(e.path());
            lines.push_back(line + "\n");
        }
        std::sort(lines.begin(), lines.end());
        std::string out;
        for (const auto& l : lines)
            out += l;
        return out;
    }

    std::vector<int> progress() {
        std::vector<int> values;
        for (const auto& e : events_->take()) {
            EXPECT_EQ(e.rfind("update-progress ", 0), 0u) << e;
            values.push_back(std::stoi(e.substr(16)));
        }
        return values;
    }

    std::uint64_t max_package_bytes_ = std::uint64_t{1} << 30;
    testing::TempDir dir_{"updater"};
    fs::path prefix_;
    testing::TestSigner signer_;
    testing::LocalHttpServer server_;
    std::shared_ptr<testing::RecordingSink> events_ = std::make_shared<testing::RecordingSink>();
    std::shared_ptr<testing::ScriptedDialogs> dialogs_ =
        std::make_shared<testing::ScriptedDialogs>();
    std::shared_ptr<testing::FakeProcess> process_ = std::make_shared<testing::FakeProcess>();
    std::ostringstream err_;
};

TEST_F(LinuxUpdaterTest, InstallsASignedPackageThenRestarts) {
    const std::string package = new_package();
    // The second round signs the bytes themselves, the form older minisign versions write.
    for (bool content_length : {true, false}) {
        SCOPED_TRACE(content_length);
        publish("0.2.0", package, sign_for(package, package_name("0.2.0"), content_length),
                content_length);
        check_for_updates(app(), true);

        ASSERT_EQ(dialogs_->shown.size(), 1u) << err_.str();
        EXPECT_EQ(dialogs_->shown[0].message,
                  "Pondrik 0.2.0 is available.\n\nFaster pond.\n\nUpdate now?");
        std::vector<int> values = progress();
        if (content_length) {
            ASSERT_GE(values.size(), 4u);  // several chunks, then the install
            EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
            EXPECT_LT(values.front(), 100);
            EXPECT_EQ(values[values.size() - 2], 100);
        }
        EXPECT_EQ(values.back(), 100);
        if (!content_length) {
            EXPECT_EQ(values, std::vector<int>{100});
        }
        EXPECT_EQ(tree(),
                  "pondrik\npondrik/bin\npondrik/bin/pondrik=new program\npondrik/share\n"
                  "pondrik/share/pondrik\npondrik/share/pondrik/clip.webm\n"
                  "pondrik/share/pondrik/new.txt=new\n");
        EXPECT_EQ(process_->relaunches, 1);
        EXPECT_EQ(err_.str(), "");
        EXPECT_FALSE(UPDATE_IN_PROGRESS.load());  // the fake relaunch returns

        // Back to the old version for the next round.
        fs::remove_all(prefix_);
        fs::create_directories(prefix_ / "bin");
        fs::create_directories(prefix_ / "share" / "pondrik");
        testing::write_file_text(prefix_ / "bin" / "pondrik", "old program");
        testing::write_file_text(prefix_ / "share" / "pondrik" / "old.txt", "old");
        dialogs_->shown.clear();
        process_->relaunches = 0;
    }
}

TEST_F(LinuxUpdaterTest, FailedInstallLeavesTheInstalledTreeAsItWas) {
    const std::string package = new_package();
    std::string changed = package;
    changed[changed.size() / 2] ^= 0x01;
    testing::TestSigner stranger;
    const std::string with_link = testing::gzip(
        testing::make_tar({{"bin/pondrik", "new"}, {"share/pondrik", "", '2', 0777, "/etc"}}));
    const std::string without_program = testing::gzip(testing::make_tar({{"share/pondrik/a", ""}}));
    // A pax path that reads as ".." up to its NUL: unpacked as such it would land beside the
    // staging folder.
    const std::string nul_path = testing::gzip(testing::make_tar(
        {testing::pax_path_entry(std::string("..\0a/evil", 9)), {"bin/pondrik", "x"}}));
    const std::string old_tree = tree();
    struct Case {
        const char* what;
        std::string served;
        std::string signature;
        std::string url;  // empty: the local package
        std::string error;
    } cases[] = {
        {"changed bytes", changed, sign_for(package), "", "signature verification failed"},
        {"changed bytes, legacy signature", changed,
         sign_for(package, package_name("0.2.0"), false), "", "signature verification failed"},
        {"another key", package, stranger.sign(package), "", "signature"},
        {"signed link", with_link, sign_for(with_link), "", "links are not allowed"},
        {"no program", without_program, sign_for(without_program), "",
         "the package holds no bin/pondrik"},
        {"NUL in a path", nul_path, sign_for(nul_path), "", "path holds a NUL byte"},
        {"package missing", package, sign_for(package),
         server_.url("/gone/" + package_name("0.2.0")), "404"},
        {"plain http elsewhere", package, sign_for(package),
         "http://192.0.2.1/" + package_name("0.2.0"),
         "refusing to fetch http://192.0.2.1/" + package_name("0.2.0") + ": not an https address"},
        // A signed older release, or another platform's, replayed as the offered version.
        {"older release", package, sign_for(package, package_name("0.1.0")),
         server_.url("/" + package_name("0.1.0")),
         "is not version 0.2.0 for " + update_platform_key()},
        {"other platform", package, sign_for(package, package_name("0.2.0", "linux-other")),
         server_.url("/" + package_name("0.2.0", "linux-other")),
         "is not version 0.2.0 for " + update_platform_key()},
        {"older release renamed", package, sign_for(package, package_name("0.1.0")), "",
         "the signature was made for \"" + package_name("0.1.0") + "\", not for \"" +
             package_name("0.2.0") + "\""},
        {"no file named", package, signer_.sign(package, true, "timestamp:1700000000"), "",
         "the trusted comment names no file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        publish("0.2.0", c.served, c.signature, true, c.url);
        err_.str("");
        dialogs_->shown.clear();
        check_for_updates(app(), false);

        EXPECT_EQ(err_.str().rfind("Update install failed: ", 0), 0u) << err_.str();
        EXPECT_NE(err_.str().find(c.error), std::string::npos) << err_.str();
        const std::string error = err_.str().substr(23, err_.str().size() - 24);
        ASSERT_EQ(dialogs_->shown.size(), 2u);
        EXPECT_EQ(dialogs_->shown[1].title, "Update Error");
        EXPECT_EQ(dialogs_->shown[1].message,
                  "Failed to install update: " + error +
                      "\n\nTry downloading from pondrik.invalid instead.");
        EXPECT_EQ(dialogs_->shown[1].kind, DialogKind::error);
        auto events = events_->take();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), "update-progress-done null");
        EXPECT_EQ(tree(), old_tree);  // no staging folder left either
        EXPECT_EQ(process_->relaunches, 0);
        EXPECT_FALSE(UPDATE_IN_PROGRESS.load());
    }
}

TEST_F(LinuxUpdaterTest, DownloadLargerThanTheLimitIsRefused) {
    const std::string package = new_package();
    max_package_bytes_ = package.size() - 1;
    const std::string old_tree = tree();
    for (bool content_length : {true, false}) {
        SCOPED_TRACE(content_length);
        publish("0.2.0", package, sign_for(package), content_length);
        err_.str("");
        check_for_updates(app(), false);
        EXPECT_EQ(err_.str(), "Update install failed: the download is larger than " +
                                  std::to_string(package.size() - 1) + " bytes\n");
        EXPECT_EQ(tree(), old_tree);
        EXPECT_EQ(process_->relaunches, 0);
    }
    max_package_bytes_ = package.size();
    publish("0.2.0", package, sign_for(package));
    err_.str("");
    check_for_updates(app(), false);
    EXPECT_EQ(err_.str(), "");
    EXPECT_EQ(process_->relaunches, 1);
}

TEST_F(LinuxUpdaterTest, OlderOrEqualVersionOffersNothing) {
    const std::string package = new_package();
    for (const char* version : {"0.1.70", "0.1.70+build.5", "0.1.70-rc.1", "0.1.69", "0.0.99"}) {
        SCOPED_TRACE(version);
        publish(version, package, sign_for(package, package_name(version)));
        dialogs_->shown.clear();
        check_for_updates(app(), true);
        ASSERT_EQ(dialogs_->shown.size(), 1u);
        EXPECT_EQ(dialogs_->shown[0].title, "No Updates");
    }
    EXPECT_EQ(server_.requests("/" + package_name("0.1.70")), 0);
    EXPECT_EQ(err_.str(), "");
}

TEST_F(LinuxUpdaterTest, SecondCheckWhileOneRunsDoesNothing) {
    const std::string package = new_package();
    publish("0.2.0", package, sign_for(package));
    dialogs_->answers = {false};  // "Not Now"
    dialogs_->while_shown = [this] {
        dialogs_->while_shown = nullptr;
        check_for_updates(app(), true);
    };
    check_for_updates(app(), true);
    EXPECT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(server_.requests("/latest.json"), 1);
    EXPECT_EQ(server_.requests("/" + package_name("0.2.0")), 0);
    EXPECT_TRUE(events_->take().empty());
    EXPECT_FALSE(UPDATE_IN_PROGRESS.load());
}

TEST_F(LinuxUpdaterTest, HungServerEndsTheCheckWithinItsTimeLimit) {
    server_.serve("/latest.json", Route{"", true, true});
    check_for_updates(app(), false);
    EXPECT_EQ(
        err_.str().rfind("Update check failed: cannot fetch " + server_.url("/latest.json"), 0), 0u)
        << err_.str();
    EXPECT_TRUE(dialogs_->shown.empty());
    EXPECT_FALSE(UPDATE_IN_PROGRESS.load());
}

TEST_F(LinuxUpdaterTest, LeftoverStagingFoldersGoAtTheNextCheckOrInstall) {
    const std::string package = new_package();
    publish("0.2.0", package, sign_for(package));
    auto updater = LinuxUpdater::create(settings());
    ASSERT_TRUE(updater.ok());
    const fs::path opt = prefix_.parent_path();
    const fs::path leftover = opt / ".pondrik.update-Ab12Cd";
    // What must stay: an update that is still running, another install's staging folder, a link
    // bearing the name, and what that link leads to.
    auto running = create_staging_folder(prefix_);
    ASSERT_TRUE(running.ok()) << running.error();
    fs::create_directories(opt / ".other.update-Ab12Cd");
    fs::create_directories(dir_.path() / "elsewhere");
    testing::write_file_text(dir_.path() / "elsewhere" / "keep.txt", "keep");
    fs::create_directory_symlink(dir_.path() / "elsewhere", opt / ".pondrik.update-link00");
    // An update that crashed after unpacking: the package and a tree with a link leading out.
    auto crash = [&] {
        fs::create_directories(leftover / "tree" / "bin");
        testing::write_file_text(leftover / "package", "partial");
        testing::write_file_text(leftover / "tree" / "bin" / "pondrik", "unpacked");
        fs::create_directory_symlink(dir_.path() / "elsewhere", leftover / "tree" / "out");
    };

    const std::string before = tree();
    crash();
    auto offered = (*updater)->check();
    ASSERT_TRUE(offered.ok() && *offered) << (offered ? "none offered" : offered.error());
    EXPECT_EQ(tree(), before);

    crash();
    auto installed = (*updater)->download_and_install(**offered, nullptr, nullptr);
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::is_directory(running->path()));
    EXPECT_TRUE(fs::is_directory(opt / ".other.update-Ab12Cd"));
    EXPECT_TRUE(fs::is_symlink(opt / ".pondrik.update-link00"));
    EXPECT_EQ(testing::read_file_text(dir_.path() / "elsewhere" / "keep.txt"), "keep");
    EXPECT_EQ(testing::read_file_text(prefix_ / "bin" / "pondrik"), "new program");
    std::size_t staging = 0;
    for (const auto& e : fs::directory_iterator(opt))
        staging += e.path().filename().string().rfind(".pondrik.update-", 0) == 0;
    EXPECT_EQ(staging, 2u);  // the running one and the link; the install's own is gone
}

TEST(UpdaterSettingsTest, OnlyHttpsOrLoopbackAddressesAndAReadableKey) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://updates.example.org/latest.json", true},
        {"http://127.0.0.1:8080/latest.json", true},
        {"http://127.8.9.10/latest.json", true},
        {"http://[::1]:8080/latest.json", true},
        {"http://localhost/latest.json", false},
        {"http://updates.example.org/latest.json", false},
        {"http://10.0.0.1/latest.json", false},
        {"ftp://updates.example.org/latest.json", false},
        {"file:///etc/passwd", false},
        {"updates.example.org/latest.json", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fetch_address_allowed(c.url), c.allowed) << c.url;

    testing::TestSigner signer;
    LinuxUpdaterSettings s;
    s.endpoint = "https://updates.example.org/latest.json";
    s.pubkey = signer.public_key_setting();
    EXPECT_TRUE(LinuxUpdater::create(s).ok());
    s.pubkey = "";
    EXPECT_EQ(LinuxUpdater::create(s).error(), "no public key for update packages is configured");
    s.pubkey = "bm90IGEga2V5";
    EXPECT_FALSE(LinuxUpdater::create(s).ok());
    s.pubkey = signer.public_key_setting();
    s.endpoint = "http://updates.example.org/latest.json";
    EXPECT_FALSE(LinuxUpdater::create(s).ok());

    EXPECT_EQ(*install_prefix_of("/opt/pondrik/bin/pondrik"), fs::path("/opt/pondrik"));
    EXPECT_FALSE(install_prefix_of("/home/u/src/pondrik/build/pondrik").ok());
}

TEST(InstallTreeTest, RefusesToReplaceAFolderSharedWithOtherPrograms) {
    testing::TempDir dir("install-tree");
    fs::path prefix = dir.path() / "usr";
    fs::path fresh = dir.path() / "new";
    for (auto p :
         {prefix / "bin", prefix / "share/pondrik", fresh / "bin", fresh / "share/pondrik"})
        fs::create_directories(p);
    testing::write_file_text(prefix / "bin/pondrik", "old");
    testing::write_file_text(fresh / "bin/pondrik", "new");
    EXPECT_TRUE(check_replaceable(prefix, fresh, "pondrik").ok());
    testing::write_file_text(prefix / "bin/python3", "");
    EXPECT_FALSE(check_replaceable(prefix, fresh, "pondrik").ok());
    fs::remove(prefix / "bin/python3");
    fs::create_directories(prefix / "lib");
    EXPECT_FALSE(check_replaceable(prefix, fresh, "pondrik").ok());
}

}  // namespace
}  // namespace pondrik
