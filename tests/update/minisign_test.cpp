#include "update/minisign.h"

#include <gtest/gtest.h>

#include <fstream>

#include "signing.h"
#include "update/version.h"

namespace pondrik {
namespace {

class MinisignTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("pondrik-minisign-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        file_ = dir_ / "pkg.tar";
        write(content_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void write(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }
    MinisignKey key() {
        auto k = parse_minisign_key(signer_.public_key_setting());
        EXPECT_TRUE(k) << k.error();
        return *k;
    }

    testing::TestSigner signer_;
    std::filesystem::path dir_, file_;
    std::string content_ = std::string(200000, 'x') + "end";
};

TEST_F(MinisignTest, AcceptsBothSignatureFormsAndBothKeyForms) {
    for (bool prehashed : {true, false}) {
        EXPECT_TRUE(verify_minisign_file(key(), file_, signer_.sign(content_, prehashed)))
            << prehashed;
    }
    auto from_text = parse_minisign_key(signer_.public_key_text());
    ASSERT_TRUE(from_text);
    EXPECT_TRUE(verify_minisign_file(*from_text, file_, signer_.sign(content_)));
}

TEST_F(MinisignTest, RejectsChangedBytesOtherKeysAndForgedComments) {
    std::string signature = signer_.sign(content_);
    write(content_ + "!");
    EXPECT_FALSE(verify_minisign_file(key(), file_, signature));
    write(content_);

    testing::TestSigner other;  // same key id, other key
    EXPECT_FALSE(verify_minisign_file(key(), file_, other.sign(content_)));

    // A trusted comment swapped after signing breaks the global signature.
    std::string forged = signature;
    auto at = forged.find("timestamp:");
    forged.replace(at, 10, "timestamp:9");
    auto r = verify_minisign_file(key(), file_, forged);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("trusted comment"), std::string::npos);

    EXPECT_FALSE(verify_minisign_file(key(), file_, "garbage"));
    EXPECT_FALSE(verify_minisign_file(key(), dir_ / "missing", signature));
}

TEST(MinisignKeyTest, RejectsMalformedKeys) {
    for (const char* text :
         {"", "not base64!", "dW50cnVzdGVkIGNvbW1lbnQ6IHgK", "untrusted comment: x\nAAAA\n"}) {
        EXPECT_FALSE(parse_minisign_key(text)) << text;
    }
}

TEST(Base64Test, OnlyCanonicalPaddedStandardText) {
    EXPECT_EQ(*decode_base64("aGk="), "hi");
    EXPECT_EQ(*decode_base64(""), "");
    for (const char* bad :
         {"aGk", "aGk=\n", "aG\nk=", "data:image/png;base64,aGk=", "aGl=", "a-_="}) {
        EXPECT_FALSE(decode_base64(bad)) << bad;
    }
}

TEST(SemVerTest, Ordering) {
    struct Case {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"0.1.71", "0.1.70", 1},
        {"0.1.70", "0.1.70", 0},
        {"0.1.9", "0.1.10", -1},
        {"1.0.0", "0.99.99", 1},
        {"1.0.0-beta", "1.0.0", -1},
        {"1.0.0-beta.2", "1.0.0-beta.11", -1},
        {"1.0.0-alpha", "1.0.0-alpha.1", -1},
        {"v1.2.3+build", "1.2.3", 0},
    };
    for (const auto& c : cases) {
        auto a = parse_semver(c.a), b = parse_semver(c.b);
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        EXPECT_EQ(compare_semver(*a, *b), c.expected) << c.a << " vs " << c.b;
    }
    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-"}) {
        EXPECT_FALSE(parse_semver(bad)) << bad;
    }
}

}  // namespace
}  // namespace pondrik
