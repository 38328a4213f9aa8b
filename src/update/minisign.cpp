#include "update/minisign.h"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <vector>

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

Result<std::string> decode_base64(std::string_view text) {
    if (!sodium_ready())
        return Error{"crypto library unavailable"};
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t len = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return Error{"invalid base64: the text is not canonical standard Base64"};
    }
    out.resize(len);
    return out;
}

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

Result<void> verify_minisign_file(const MinisignKey& key, const std::filesystem::path& file,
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
    const bool prehashed = sig->compare(0, 2, "ED") == 0;
    if (!prehashed && sig->compare(0, 2, "Ed") != 0) {
        return Error{"signature: unsupported signature algorithm"};
    }
    if (std::memcmp(sig->data() + 2, key.key_id.data(), 8) != 0) {
        return Error{"signature: signed with a different key"};
    }
    auto global = decode_base64(lines[3]);
    if (!global || global->size() != crypto_sign_BYTES) {
        return Error{"signature: malformed global signature"};
    }
    const auto* sig_bytes = reinterpret_cast<const unsigned char*>(sig->data() + 10);

    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Error{"signature: cannot read " + file.string()};
    std::vector<char> buffer(1 << 16);
    bool valid = false;
    if (prehashed) {
        crypto_generichash_state state;
        crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            crypto_generichash_update(&state, reinterpret_cast<unsigned char*>(buffer.data()),
                                      static_cast<unsigned long long>(in.gcount()));
        }
        if (in.bad())
            return Error{"signature: cannot read " + file.string()};
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash_final(&state, hash, sizeof hash);
        valid =
            crypto_sign_verify_detached(sig_bytes, hash, sizeof hash, key.public_key.data()) == 0;
    } else {
        std::string content;
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            content.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        }
        if (in.bad())
            return Error{"signature: cannot read " + file.string()};
        valid = crypto_sign_verify_detached(sig_bytes,
                                            reinterpret_cast<const unsigned char*>(content.data()),
                                            content.size(), key.public_key.data()) == 0;
    }
    if (!valid)
        return Error{"signature verification failed"};

    std::string signed_comment(reinterpret_cast<const char*>(sig_bytes), crypto_sign_BYTES);
    signed_comment += lines[2].substr(kTrusted.size());
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                    reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                    signed_comment.size(), key.public_key.data()) != 0) {
        return Error{"signature verification failed: trusted comment"};
    }
    return {};
}

}  // namespace pondrik
