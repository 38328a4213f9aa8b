#pragma once

#include <string>

#include "framework/windows.h"

namespace pondrik {

// Opens addresses with the system's default handler. Callable from any thread.
class Opener {
public:
    virtual ~Opener() = default;
    virtual ErrorText open_url(const std::string& url) = 0;
};

// Addresses the opener accepts: "mailto:", "tel:", "http://" and "https://" followed by anything
// but control characters. Everything else (file:, javascript:, custom schemes) is refused.
bool opener_allows(const std::string& url);

// The opener on Linux: `xdg-open URL`, started without a shell, for addresses opener_allows.
class XdgOpener : public Opener {
public:
    ErrorText open_url(const std::string& url) override;
};

}  // namespace pondrik
