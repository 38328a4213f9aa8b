#pragma once

#include <string>
#include <vector>

#include "framework/capability_grant.h"
#include "framework/windows.h"

namespace pondrik {

// The application's configuration, fixed at build time: identity, the windows that exist at start,
// the pages' security policy, the updater's settings and the capability grant. Built once at
// start-up and read-only afterwards.
struct AppIdentity {
    std::string product_name;  // also the title of "main" and of Preferences
    std::string version;
    int version_major = 0, version_minor = 0, version_patch = 0;
    std::string bundle_id;
    std::string authors;
    std::string description;
    std::string short_name;
};

struct UpdaterConfig {
    std::vector<std::string> endpoints;  // one https address of the update manifest
    std::string pubkey;                  // Base64 of a minisign public-key text
};

struct AppContext {
    AppIdentity identity;
    std::vector<WindowOptions> windows;  // created when the application starts: "main"
    CapabilityGrant grant;
    UpdaterConfig updater;
    // The product website and the support address (menus, update failure text); empty when
    // the build names none.
    std::string website_url;
    std::string support_email;
    // The default window icon: 32 x 32 pixels of 8-bit RGBA, rows top to bottom (4,096 bytes).
    std::vector<unsigned char> default_icon_rgba;
};

inline constexpr int kDefaultIconSize = 32;

// The default window icon's picture: a green round face with two eyes on a transparent ground.
std::vector<unsigned char> default_window_icon();

AppContext build_app_context();

// The pages' content security policy; `script_hashes` ("sha256-…", without quotes) are added to
// "script-src" for the page being served.
std::string content_security_policy(const std::vector<std::string>& script_hashes = {});

}  // namespace pondrik
