#pragma once

namespace pondrik {

// The addresses of the application's pages and resource files; platform/scheme_handlers.cpp
// answers them.

// The application's own pages: pondrik://localhost/index.html
inline constexpr const char* kPagesScheme = "pondrik";
inline constexpr const char* kPagesOrigin = "pondrik://localhost";
// Files of the resource folder: asset://localhost/<absolute path, percent-encoded>
inline constexpr const char* kAssetScheme = "asset";

// True when `uri` is a page of the application's own pages (exact origin, then "/" or the end).
bool is_own_page(const char* uri);

}  // namespace pondrik
