#include "text/error_text.h"

#include <unicode/utf8.h>

#include <cstdio>
#include <cstring>

namespace pondrik {

std::string os_error_text(int err) {
    char buf[256];
    // GNU strerror_r may return a static text instead of filling buf.
    const char* description = ::strerror_r(err, buf, sizeof buf);
    return std::string(description) + " (os error " + std::to_string(err) + ")";
}

std::string quote_path(std::string_view path) {
    std::string out = "\"";
    const auto* s = reinterpret_cast<const uint8_t*>(path.data());
    auto length = static_cast<int32_t>(path.size());
    int32_t i = 0;
    char buf[16];
    while (i < length) {
        int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            for (int32_t j = start; j < i; ++j) {
                std::snprintf(buf, sizeof buf, "\\x%02x", s[j]);
                out += buf;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case 0:
                out += "\\0";
                break;
            default:
                if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) {
                    std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out.append(path.substr(static_cast<std::size_t>(start),
                                           static_cast<std::size_t>(i - start)));
                }
        }
    }
    out += '"';
    return out;
}

std::string quote_path(const std::filesystem::path& path) {
    return quote_path(std::string_view(path.native()));
}

}  // namespace pondrik
