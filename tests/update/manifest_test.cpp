#include "update/manifest.h"

#include <gtest/gtest.h>

#include "signing.h"

namespace pondrik {
namespace {

std::string manifest(const std::string& version, const std::string& extra = "") {
    return R"({"version": ")" + version + R"(", )" + extra +
           R"("platforms": {"linux-x86_64": {"url": "https://h/p.tar", "signature": "untrusted comment: c\nA\ntrusted comment: t\nB\n"}}})";
}

TEST(UpdateManifestTest, OffersOnlyNewerVersions) {
    auto newer = read_update_manifest(manifest("0.1.71", R"("notes": "Faster.", )"), "0.1.70",
                                      "linux-x86_64");
    ASSERT_TRUE(newer) << newer.error();
    ASSERT_TRUE(newer->has_value());
    EXPECT_EQ((*newer)->version, "0.1.71");
    EXPECT_EQ((*newer)->notes, "Faster.");
    EXPECT_EQ((*newer)->url, "https://h/p.tar");

    for (const char* v : {"0.1.70", "0.1.69", "0.1.70-rc.1"}) {
        auto r = read_update_manifest(manifest(v), "0.1.70", "linux-x86_64");
        ASSERT_TRUE(r) << r.error();
        EXPECT_FALSE(r->has_value()) << v;
    }
}

TEST(UpdateManifestTest, SignatureMayComeAsBase64AndNotesMayBeAbsent) {
    std::string sig = "untrusted comment: c\nA\ntrusted comment: t\nB\n";
    std::string text =
        R"({"version": "1.0.0", "platforms": {"linux-x86_64": {"url": "u", "signature": ")" +
        testing::to_base64(sig) + R"("}}})";
    auto r = read_update_manifest(text, "0.1.70", "linux-x86_64");
    ASSERT_TRUE(r && r->has_value());
    EXPECT_EQ((*r)->signature, sig);
    EXPECT_FALSE((*r)->notes.has_value());
}

TEST(UpdateManifestTest, MalformedManifestsAreErrors) {
    for (const std::string& text :
         {std::string("not json"), std::string("[]"), std::string(R"({"platforms": {}})"),
          manifest("one"), std::string(R"({"version": "2.0.0"})"),
          std::string(R"({"version": "2.0.0", "platforms": {"linux-x86_64": {"url": "u"}}})")}) {
        EXPECT_FALSE(read_update_manifest(text, "0.1.70", "linux-x86_64")) << text;
    }
    EXPECT_FALSE(read_update_manifest(manifest("2.0.0"), "0.1.70", "linux-aarch64"));
}

}  // namespace
}  // namespace pondrik
