#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace pondrik {

// A minisign public key: the key id that signatures must name and the Ed25519 key.
struct MinisignKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> public_key{};
};

// Reads a public key from its two-line text ("untrusted comment: ..." then the key line), or from
// the Base64 of that text, which is how the build setting carries it.
Result<MinisignKey> parse_minisign_key(std::string_view text);

// A signature whose key id and global signature have been checked: its trusted comment is the
// signer's own ("timestamp:...\tfile:NAME", as minisign writes it by default).
struct MinisignSignature {
    bool prehashed = false;  // "ED": over the BLAKE2b-512 hash of the bytes, "Ed": over the bytes
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
};

// Reads the signature text (four lines: untrusted comment, signature, trusted comment, global
// signature) and checks that `key` made it and that the global signature binds the trusted comment
// to it. Answers an error text on any mismatch or malformed input.
Result<MinisignSignature> read_minisign_signature(const MinisignKey& key,
                                                  std::string_view signature_text);

// Checks the signature over the file's bytes, reading the file once in pieces whatever its size.
Result<void> verify_minisign_file(const MinisignKey& key, const std::filesystem::path& file,
                                  const MinisignSignature& signature);

// Both of the above.
Result<void> verify_minisign_file(const MinisignKey& key, const std::filesystem::path& file,
                                  std::string_view signature_text);

// The value of the trusted comment's "file:" field (tab-separated fields), if it has one.
std::optional<std::string> signed_file_name(const MinisignSignature& signature);

}  // namespace pondrik
