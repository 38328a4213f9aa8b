#pragma once

#include <cstddef>
#include <string_view>

namespace pondrik {

// One file of the application's pages, compiled into the program Brotli-compressed. Tables of
// these are generated at build time by pondrik_embed_assets() (cmake/EmbedAssets.cmake).
struct EmbeddedAsset {
    const char* path;  // "/index.html", "/assets/index-1a2b.js"
    const char* mime;  // "text/html; charset=utf-8"
    const unsigned char* brotli;
    std::size_t brotli_size;
    std::size_t size;           // decompressed
    const char* script_hashes;  // HTML only: "sha256-…" of its inline scripts and of every script
                                // file, separated by spaces; "" otherwise
};

struct EmbeddedAssets {
    const EmbeddedAsset* items = nullptr;
    std::size_t count = 0;

    const EmbeddedAsset* find(std::string_view path) const {
        for (std::size_t i = 0; i < count; ++i) {
            if (path == items[i].path) {
                return &items[i];
            }
        }
        return nullptr;
    }
};

}  // namespace pondrik
