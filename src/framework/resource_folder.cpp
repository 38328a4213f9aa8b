#include "framework/resource_folder.h"

#include <system_error>

namespace pondrik {

namespace fs = std::filesystem;

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool has_parent_component(const fs::path& p) {
    for (const auto& part : p) {
        if (part == "..") {
            return true;
        }
    }
    return false;
}

bool is_inside(const fs::path& canonical_root, const fs::path& canonical_path) {
    auto r = canonical_root.begin();
    auto p = canonical_path.begin();
    for (; r != canonical_root.end(); ++r, ++p) {
        if (p == canonical_path.end() || *r != *p) {
            return false;
        }
    }
    return p != canonical_path.end();  // strictly below the root
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            int hi = hex_value(text[i + 1]);
            int lo = hex_value(text[i + 2]);
            if (hi < 0 || lo < 0) {
                return std::nullopt;
            }
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (c == '\0') {
            return std::nullopt;
        }
        out.push_back(c);
    }
    return out;
}

ResourceFolder::ResourceFolder(fs::path root) : root_(std::move(root)) {}

std::optional<fs::path> ResourceFolder::join(std::string_view relative) const {
    if (relative.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    fs::path rel(relative);
    if (rel.is_absolute() || has_parent_component(rel)) {
        return std::nullopt;
    }
    fs::path joined = (root_ / rel).lexically_normal();
    // "videos/" normalises with a trailing separator; callers expect the folder's own name.
    if (!joined.has_filename() && joined.has_parent_path()) {
        joined = joined.parent_path();
    }
    return joined;
}

std::optional<fs::path> ResourceFolder::file_for_url_path(std::string_view url_path) const {
    auto decoded = percent_decode(url_path);
    if (!decoded || decoded->empty()) {
        return std::nullopt;
    }
    fs::path requested(*decoded);
    if (has_parent_component(requested)) {
        return std::nullopt;
    }
    if (requested.is_relative()) {
        requested = root_ / requested;
    }
    std::error_code ec;
    fs::path canonical_root = fs::canonical(root_, ec);
    if (ec) {
        return std::nullopt;
    }
    fs::path canonical_file = fs::canonical(requested, ec);
    if (ec || !is_inside(canonical_root, canonical_file) ||
        !fs::is_regular_file(canonical_file, ec)) {
        return std::nullopt;
    }
    return canonical_file;
}

fs::path default_resource_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path dir = ec ? fs::current_path(ec) : exe.parent_path();
    for (fs::path candidate : {dir / "resources", dir.parent_path() / "resources"}) {
        if (fs::is_directory(candidate, ec)) {
            return candidate;
        }
    }
    return dir.parent_path() / "share" / "pondrik";
}

}  // namespace pondrik
