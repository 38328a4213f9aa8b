#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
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

// Checks the signature text (four lines: untrusted comment, signature, trusted comment, global
// signature) over the file's bytes: "Ed" signs the bytes, "ED" their BLAKE2b-512 hash; the global
// signature binds the trusted comment to the signature. Reads the file once. Answers an error
// text on any mismatch or unreadable input.
Result<void> verify_minisign_file(const MinisignKey& key, const std::filesystem::path& file,
                                  std::string_view signature_text);

// Base64 (standard alphabet, padding required) to bytes; nullopt on any other character.
Result<std::string> decode_base64(std::string_view text);

}  // namespace pondrik
