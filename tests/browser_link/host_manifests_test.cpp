// Registering the host with the browsers of the user: only where a browser lives, only our file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "../support/temp_dir.h"
#include "browser_link/host_manifests.h"
#include "json/parse.h"

#include <sodium.h>

namespace pondrik {
namespace {

using testing::read_file_text;

TEST(HostManifests, WrittenOnlyIntoTheFoldersOfBrowsersThatExist) {
    testing::TempDir config("manifests");
    const auto& root = config.path();
    std::filesystem::create_directories(root / "chromium");
    std::filesystem::create_directories(root / "BraveSoftware/Brave-Browser/NativeMessagingHosts");
    testing::write_file_text(root / "BraveSoftware/Brave-Browser/NativeMessagingHosts/other.json",
                             "someone else's");
    const std::filesystem::path host = "/opt/pondrik/bin/pondrik-browser-host";

    const auto written = register_browser_host(root, host);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], root / "chromium/NativeMessagingHosts/com.brightfen.pondrik.json");
    EXPECT_EQ(written[1],
              root / "BraveSoftware/Brave-Browser/NativeMessagingHosts/com.brightfen.pondrik.json");
    EXPECT_FALSE(std::filesystem::exists(root / "google-chrome")) << "no browser folder is made";
    EXPECT_EQ(read_file_text(root / "BraveSoftware/Brave-Browser/NativeMessagingHosts/other.json"),
              "someone else's");

    const std::string text = read_file_text(written[0]);
    auto manifest = json::parse(text);
    ASSERT_TRUE(manifest) << text;
    EXPECT_EQ(text, host_manifest_text(host));
    EXPECT_NE(text.find(R"("name": "com.brightfen.pondrik")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("path": "/opt/pondrik/bin/pondrik-browser-host")"), std::string::npos);
    EXPECT_NE(
        text.find(R"("allowed_origins": ["chrome-extension://lhfejnhhnoomilcpgihijjobbgbeeehe/"])"),
        std::string::npos);

    // A second start finds them as they should be and leaves them alone; a moved program is
    // written anew.
    struct stat before {};
    ASSERT_EQ(::stat(written[0].c_str(), &before), 0);
    EXPECT_EQ(register_browser_host(root, host).size(), 2u);
    struct stat after {};
    ASSERT_EQ(::stat(written[0].c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    register_browser_host(root, "/usr/local/bin/pondrik-browser-host");
    EXPECT_NE(read_file_text(written[0]).find("/usr/local/bin/"), std::string::npos);
}

TEST(HostManifests, AnInstalledBrowserIsReadyBeforeItsFirstRun) {
    testing::TempDir dir("installed");
    const auto& root = dir.path();
    // A fresh home: not even the configuration folder exists yet.
    const std::filesystem::path config = root / "home/.config";
    BrowserInstallDirs installed{{root / "bin", root / "usr/bin"}, {root / "applications"}};
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(root / "usr/bin");
    std::filesystem::create_directories(root / "applications");
    const auto program = [&](const std::filesystem::path& path, bool executable) {
        testing::write_file_text(path, "#!/bin/sh\n");
        ::chmod(path.c_str(), executable ? 0755 : 0644);
    };
    program(root / "usr/bin/chromium", true);
    program(root / "bin/google-chrome", false);  // not a program anyone can run
    testing::write_file_text(root / "applications/brave-browser.desktop", "[Desktop Entry]\n");
    const std::filesystem::path host = "/opt/pondrik/bin/pondrik-browser-host";

    const auto first = register_browser_host(config, host, installed);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], config / "chromium/NativeMessagingHosts/com.brightfen.pondrik.json");
    EXPECT_EQ(
        first[1],
        config / "BraveSoftware/Brave-Browser/NativeMessagingHosts/com.brightfen.pondrik.json");
    EXPECT_EQ(read_file_text(first[0]), host_manifest_text(host));
    EXPECT_FALSE(std::filesystem::exists(config / "google-chrome"));
    for (const char* made : {"", "chromium", "BraveSoftware", "BraveSoftware/Brave-Browser"}) {
        struct stat info {};
        ASSERT_EQ(::stat((config / made).c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 0777, 0700u)
            << made << ": the user's alone, as a browser makes it";
    }

    // A browser the program could not find (run from elsewhere, with a folder of its own made on
    // its first start): registered the next time browser access is looked at.
    std::filesystem::create_directories(config / "vivaldi");
    const auto again = register_browser_host(config, host, installed);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again.back(), config / "vivaldi/NativeMessagingHosts/com.brightfen.pondrik.json");
}

TEST(HostManifests, TheAllowedExtensionIsTheOneTheManifestKeyNames) {
    // A browser derives an unpacked extension's id from the public key in its manifest: the
    // first 128 bits of the key's SHA-256, each half byte written as a letter from a to p.
    const std::string manifest = read_file_text(std::filesystem::path(PONDRIK_FIXTURES_DIR) /
                                                "../../browser-extension/manifest.json");
    const std::size_t at = manifest.find("\"key\": \"");
    ASSERT_NE(at, std::string::npos) << manifest;
    const std::size_t from = at + 8;
    const std::string key = manifest.substr(from, manifest.find('"', from) - from);

    ASSERT_GE(sodium_init(), 0);
    std::string der(key.size(), '\0');
    std::size_t der_size = 0;
    ASSERT_EQ(
        sodium_base642bin(reinterpret_cast<unsigned char*>(der.data()), der.size(), key.data(),
                          key.size(), nullptr, &der_size, nullptr, sodium_base64_VARIANT_ORIGINAL),
        0);
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(der.data()), der_size);
    std::string id;
    for (int i = 0; i < 16; ++i) {
        id += static_cast<char>('a' + (digest[i] >> 4));
        id += static_cast<char>('a' + (digest[i] & 0x0F));
    }
    EXPECT_EQ(id, kBrowserExtensionId);
}

}  // namespace
}  // namespace pondrik
