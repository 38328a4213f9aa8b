#include "update/minisign.h"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "text/base64.h"

namespace pondrik {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Splits on "\n", dropping a "\r" before it; a final line break adds no empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

Result<MinisignKey> parse_minisign_key(std::string_view text) {
    std::string decoded;
    if (text.substr(0, kUntrusted.size()) != kUntrusted) {
        auto d = decode_base64(text);
        if (!d)
            return Error{"public key: " + d.error()};
        decoded = std::move(*d);
        text = decoded;
    }
    auto lines = split_lines(text);
    if (lines.size() != 2 || lines[0].substr(0, kUntrusted.size()) != kUntrusted) {
        return Error{"public key: expected a comment line and a key line"};
    }
    auto raw = decode_base64(lines[1]);
    if (!raw)
        return Error{"public key: " + raw.error()};
    if (raw->size() != 42 || raw->compare(0, 2, "Ed") != 0) {
        return Error{"public key: not an Ed25519 minisign key"};
    }
    MinisignKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.public_key.data(), raw->data() + 10, 32);
    return key;
}

Result<MinisignSignature> read_minisign_signature(const MinisignKey& key,
                                                  std::string_view signature_text) {
    if (!sodium_ready())
        return Error{"crypto library unavailable"};
    auto lines = split_lines(signature_text);
    if (lines.size() != 4 || lines[0].substr(0, kUntrusted.size()) != kUntrusted ||
        lines[2].substr(0, kTrusted.size()) != kTrusted) {
        return Error{"signature: malformed signature text"};
    }
    auto sig = decode_base64(lines[1]);
    if (!sig || sig->size() != 74)
        return Error{"signature: malformed signature line"};
    MinisignSignature out;
    out.prehashed = sig->compare(0, 2, "ED") == 0;
    if (!out.prehashed && sig->compare(0, 2, "Ed") != 0) {
        return Error{"signature: unsupported signature algorithm"};
    }
    if (std::memcmp(sig->data() + 2, key.key_id.data(), 8) != 0) {
        return Error{"signature: signed with a different key"};
    }
    auto global = decode_base64(lines[3]);
    if (!global || global->size() != crypto_sign_BYTES) {
        return Error{"signature: malformed global signature"};
    }
    std::memcpy(out.signature.data(), sig->data() + 10, crypto_sign_BYTES);
    out.trusted_comment = std::string(lines[2].substr(kTrusted.size()));

    std::string signed_comment(sig->data() + 10, crypto_sign_BYTES);
    signed_comment += out.trusted_comment;
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                    reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                    signed_comment.size(), key.public_key.data()) != 0) {
        return Error{"signature verification failed: trusted comment"};
    }
    return out;
}

namespace {

// Ed25519 verification with the message hashed as it streams by: the signature (R, S) holds when
// [S]B = R + [k]A, k = SHA-512(R || A || message) mod L. Ed25519 reads the message only inside
// that hash, so a package of any size is checked in one pass without holding it.
class StreamingEd25519 {
public:
    StreamingEd25519(const std::array<std::uint8_t, 64>& signature,
                     const std::array<std::uint8_t, 32>& key)
        : signature_(signature), key_(key) {
        crypto_hash_sha512_init(&state_);
        crypto_hash_sha512_update(&state_, signature_.data(), 32);
        crypto_hash_sha512_update(&state_, key_.data(), key_.size());
    }

    void update(const unsigned char* data, std::size_t size) {
        crypto_hash_sha512_update(&state_, data, size);
    }

    bool verify() {
        const unsigned char* r = signature_.data();
        const unsigned char* s = signature_.data() + 32;
        unsigned char wide[64] = {};
        std::memcpy(wide, s, 32);
        unsigned char reduced[32];
        crypto_core_ed25519_scalar_reduce(reduced, wide);
        // S must be the canonical scalar, and both points valid ones of the main subgroup, as
        // the one-shot verification requires.
        if (sodium_memcmp(reduced, s, 32) != 0 || !crypto_core_ed25519_is_valid_point(r) ||
            !crypto_core_ed25519_is_valid_point(key_.data())) {
            return false;
        }
        unsigned char hash[crypto_hash_sha512_BYTES];
        crypto_hash_sha512_final(&state_, hash);
        unsigned char k[32];
        crypto_core_ed25519_scalar_reduce(k, hash);
        unsigned char sb[32], ka[32], expected_r[32];
        return crypto_scalarmult_ed25519_base_noclamp(sb, s) == 0 &&
               crypto_scalarmult_ed25519_noclamp(ka, k, key_.data()) == 0 &&
               crypto_core_ed25519_sub(expected_r, sb, ka) == 0 &&
               sodium_memcmp(expected_r, r, 32) == 0;
    }

private:
    const std::array<std::uint8_t, 64>& signature_;
    const std::array<std::uint8_t, 32>& key_;
    crypto_hash_sha512_state state_;
};

}  // namespace

Result<void> verify_minisign_file(const MinisignKey& key, const std::filesystem::path& file,
                                  const MinisignSignature& signature) {
    if (!sodium_ready())
        return Error{"crypto library unavailable"};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Error{"signature: cannot read " + file.string()};
    std::vector<char> buffer(1 << 16);
    auto each_piece = [&](auto&& take) {
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            take(reinterpret_cast<const unsigned char*>(buffer.data()),
                 static_cast<std::size_t>(in.gcount()));
        }
        return !in.bad();
    };
    bool valid = false;
    if (signature.prehashed) {
        crypto_generichash_state state;
        crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
        if (!each_piece([&](const unsigned char* data, std::size_t size) {
                crypto_generichash_update(&state, data, size);
            })) {
            return Error{"signature: cannot read " + file.string()};
        }
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash_final(&state, hash, sizeof hash);
        valid = crypto_sign_verify_detached(signature.signature.data(), hash, sizeof hash,
                                            key.public_key.data()) == 0;
    } else {
        StreamingEd25519 ed25519(signature.signature, key.public_key);
        if (!each_piece(
                [&](const unsigned char* data, std::size_t size) { ed25519.update(data, size); })) {
            return Error{"signature: cannot read " + file.string()};
        }
        valid = ed25519.verify();
    }
    if (!valid)
        return Error{"signature verification failed"};
    return {};
}

Result<void> verify_minisign_file(const MinisignKey& key, const std::filesystem::path& file,
                                  std::string_view signature_text) {
    auto signature = read_minisign_signature(key, signature_text);
    if (!signature)
        return Error{signature.error()};
    return verify_minisign_file(key, file, *signature);
}

std::optional<std::string> signed_file_name(const MinisignSignature& signature) {
    constexpr std::string_view kFile = "file:";
    std::string_view rest = signature.trusted_comment;
    while (!rest.empty()) {
        const std::size_t tab = rest.find('\t');
        const std::string_view field = rest.substr(0, tab);
        if (field.substr(0, kFile.size()) == kFile)
            return std::string(field.substr(kFile.size()));
        if (tab == std::string_view::npos)
            break;
        rest.remove_prefix(tab + 1);
    }
    return std::nullopt;
}

}  // namespace pondrik
