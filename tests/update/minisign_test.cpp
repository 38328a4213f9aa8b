#include "update/minisign.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <cstring>
#include <fstream>

#include "signing.h"
#include "text/base64.h"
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

// The resident-memory peak (kB) since the last reset, and the current size.
long proc_status_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    }
    return -1;
}

TEST_F(MinisignTest, LegacySignatureOfALargeFileIsCheckedWithoutHoldingIt) {
    constexpr std::size_t kSize = 48u << 20;
    std::string signature;
    {
        std::string big(kSize, '\0');
        for (std::size_t i = 0; i < kSize; ++i)
            big[i] = static_cast<char>((i * 2654435761u) >> 13);
        signature = signer_.sign(big, false);
        write(big);
        big[kSize / 2] ^= 1;
        write(big);
        EXPECT_FALSE(verify_minisign_file(key(), file_, signature));
        big[kSize / 2] ^= 1;
        write(big);
    }
    // Resets the peak to the present size, so that the peak below is the verification's own.
    if (!(std::ofstream("/proc/self/clear_refs") << "5" << std::flush))
        GTEST_SKIP() << "cannot reset the resident-memory peak";
    const long before = proc_status_kb("VmRSS:");
    ASSERT_TRUE(verify_minisign_file(key(), file_, signature));
    const long growth = proc_status_kb("VmHWM:") - before;
    EXPECT_LT(growth, 8 * 1024) << "kB";
}

TEST_F(MinisignTest, StreamingLegacyCheckAgreesWithTheOneShotCheck) {
    // Valid signatures of several lengths, then each with one bit of R, S or the message changed:
    // the streaming check must answer what libsodium's own check answers.
    for (std::size_t length : {0u, 1u, 64u, 65536u, 65537u}) {
        std::string message(length, 'm');
        for (std::size_t i = 0; i < length; ++i)
            message[i] = static_cast<char>(i * 7 + length);
        const std::string signature = signer_.sign(message, false);
        auto read = read_minisign_signature(key(), signature);
        ASSERT_TRUE(read) << read.error();
        for (int change : {-1, 0, 17, 31, 32, 45, 63, 64}) {
            MinisignSignature sig = *read;
            std::string bytes = message;
            if (change >= 0 && change < 64)
                sig.signature[static_cast<std::size_t>(change)] ^= 0x10;
            else if (change >= 64 && !bytes.empty())
                bytes[bytes.size() / 2] ^= 0x10;
            write(bytes);
            const bool one_shot =
                crypto_sign_verify_detached(sig.signature.data(),
                                            reinterpret_cast<const unsigned char*>(bytes.data()),
                                            bytes.size(), signer_.pk) == 0;
            EXPECT_EQ(verify_minisign_file(key(), file_, sig).ok(), one_shot)
                << length << " " << change;
            EXPECT_EQ(one_shot, change < 0 || (change >= 64 && bytes == message));
        }
    }
    // S pushed past the group order: the one-shot check refuses it, so must the streaming one.
    const std::string message = "m";
    auto sig = *read_minisign_signature(key(), signer_.sign(message, false));
    sig.signature[63] |= 0xf0;
    write(message);
    EXPECT_FALSE(verify_minisign_file(key(), file_, sig));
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
