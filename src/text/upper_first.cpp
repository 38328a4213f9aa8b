#include "text/upper_first.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace pondrik {

std::string upper_first(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const auto first = static_cast<unsigned char>(utf8.front());
    if (first < 0x80) {
        std::string out(utf8);
        if (first >= 'a' && first <= 'z') {
            out.front() = static_cast<char>(first - 'a' + 'A');
        }
        return out;
    }
    int32_t end = 0;
    UChar32 c = 0;
    U8_NEXT(utf8.data(), end, static_cast<int32_t>(utf8.size()), c);
    if (c < 0) {
        return std::string(utf8);
    }
    icu::UnicodeString head(c);
    head.toUpper(icu::Locale::getRoot());
    std::string out;
    head.toUTF8String(out);
    out.append(utf8.substr(static_cast<std::size_t>(end)));
    return out;
}

}  // namespace pondrik
