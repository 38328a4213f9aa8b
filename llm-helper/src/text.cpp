#include "text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstddef>

namespace pondrik::llm {
namespace {

struct Decoded {
    char32_t code_point = 0;
    std::size_t length = 1;  // for an ill-formed sequence, the length of its maximal subpart
    bool valid = false;
};

Decoded decode_at(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    char32_t code_point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= text.size()) {
            return {0, i, false};
        }
        unsigned char next = byte(at + i);
        unsigned char min = i == 1 ? low : 0x80;
        unsigned char max = i == 1 ? high : 0xBF;
        if (next < min || next > max) {
            return {0, i, false};
        }
        code_point = (code_point << 6) | (next & 0x3F);
    }
    return {code_point, length, true};
}

bool is_space_or_line_break(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Length of the white space or line break that starts at `at`, or 0.
std::size_t space_at(std::string_view text, std::size_t at) {
    Decoded d = decode_at(text, at);
    return d.valid && is_space_or_line_break(d.code_point) ? d.length : 0;
}

}  // namespace

std::string replace_invalid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        Decoded d = decode_at(text, at);
        if (d.valid) {
            out.append(text.substr(at, d.length));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        at += d.length;
    }
    return out;
}

std::string lower_case(std::string_view text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::string_view trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t n = space_at(text, begin);
        if (n == 0) {
            break;
        }
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the lead byte of the last character (at most three continuation bytes).
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        std::size_t n = space_at(text, start);
        if (n == 0 || start + n != end) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t word_start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t n = space_at(text, at);
        if (n == 0) {
            at += decode_at(text, at).length;
            continue;
        }
        if (at > word_start) {
            words.push_back(text.substr(word_start, at - word_start));
        }
        at += n;
        word_start = at;
    }
    if (at > word_start) {
        words.push_back(text.substr(word_start, at - word_start));
    }
    return words;
}

}  // namespace pondrik::llm
