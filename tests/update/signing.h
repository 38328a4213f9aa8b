#pragma once

// Test signer: makes a minisign key pair and signs bytes the way the minisign tool does.
#include <sodium.h>

#include <string>

namespace pondrik::testing {

inline std::string to_base64(const std::string& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}

struct TestSigner {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    std::string key_id = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);

    TestSigner() {
        if (sodium_init() < 0)
            std::abort();
        crypto_sign_keypair(pk, sk);
    }

    // The two-line public-key text.
    std::string public_key_text() const {
        return "untrusted comment: minisign public key 0807060504030201\n" +
               to_base64("Ed" + key_id + std::string(reinterpret_cast<const char*>(pk), 32)) + "\n";
    }
    // The build setting's form: Base64 of the text.
    std::string public_key_setting() const { return to_base64(public_key_text()); }

    std::string sign(const std::string& data, bool prehashed = true,
                     const std::string& trusted = "timestamp:1700000000\tfile:pkg.tar") const {
        unsigned char sig[crypto_sign_BYTES];
        if (prehashed) {
            unsigned char hash[crypto_generichash_BYTES_MAX];
            crypto_generichash(hash, sizeof hash,
                               reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                               nullptr, 0);
            crypto_sign_detached(sig, nullptr, hash, sizeof hash, sk);
        } else {
            crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()),
                                 data.size(), sk);
        }
        std::string sig_bytes(reinterpret_cast<const char*>(sig), sizeof sig);
        std::string global_input = sig_bytes + trusted;
        unsigned char global[crypto_sign_BYTES];
        crypto_sign_detached(global, nullptr,
                             reinterpret_cast<const unsigned char*>(global_input.data()),
                             global_input.size(), sk);
        return "untrusted comment: signature from minisign secret key\n" +
               to_base64((prehashed ? "ED" : "Ed") + key_id + sig_bytes) +
               "\ntrusted comment: " + trusted + "\n" +
               to_base64(std::string(reinterpret_cast<const char*>(global), sizeof global)) + "\n";
    }
};

}  // namespace pondrik::testing
