#include "text/lower.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace pondrik {

namespace {

// Code points that full lower-casing in the root locale leaves as they are, in ranges where no
// character changes: Latin-1 symbols and small letters, punctuation, arrows, technical symbols,
// box drawing, dingbats, CJK, Hangul, variation selectors and emoji. The capital sigma, the one
// mapping that depends on its neighbours, is none of them.
bool keeps_case(char32_t cp) {
    return (cp >= 0x80 && cp <= 0xBF) || cp == 0xD7 || (cp >= 0xDF && cp <= 0xFF) ||
           (cp >= 0x2000 && cp <= 0x20FF) || (cp >= 0x2190 && cp <= 0x23FF) ||
           (cp >= 0x2500 && cp <= 0x27BF) || (cp >= 0x2B00 && cp <= 0x2BFF) ||
           (cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0x1F000 && cp <= 0x1FAFF);
}

// Eight ASCII bytes lower-cased at once. Each sum sets a byte's high bit when the byte is at least
// 'A', or above 'Z'; no sum carries into the next byte, since every byte is below 0x80.
std::uint64_t lower_ascii_word(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    const std::uint64_t at_least_a = word + kOnes * (0x80 - 'A');
    const std::uint64_t above_z = word + kOnes * (0x80 - 'Z' - 1);
    const std::uint64_t upper = at_least_a & ~above_z & (kOnes * 0x80);
    return word | (upper >> 2);
}

// The text lower-cased byte by byte when every character is ASCII or keeps its case, which is
// what window titles mostly hold (dashes, dots, emoji); none otherwise, or for a malformed
// sequence, which ICU replaces.
std::optional<std::string> lower_simple(std::string_view utf8) {
    std::string out(utf8);
    std::size_t i = 0;
    while (i < out.size()) {
        if (out.size() - i >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, out.data() + i, sizeof word);
            if ((word & 0x8080808080808080) == 0) {
                word = lower_ascii_word(word);
                std::memcpy(out.data() + i, &word, sizeof word);
                i += 8;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(out[i]);
        if (b < 0x80) {
            if (b >= 'A' && b <= 'Z') {
                out[i] = static_cast<char>(b - 'A' + 'a');
            }
            ++i;
            continue;
        }
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        if (length == 0 || b > 0xF4 || i + length > out.size()) {
            return std::nullopt;
        }
        char32_t cp = b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(out[i + k]);
            if ((c & 0xC0) != 0x80) {
                return std::nullopt;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // An over-long form is malformed: it must not pass for the character it spells.
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (cp < least || !keeps_case(cp)) {
            return std::nullopt;
        }
        i += length;
    }
    return out;
}

}  // namespace

std::string to_lower(std::string_view utf8) {
    if (std::optional<std::string> simple = lower_simple(utf8)) {
        return std::move(*simple);
    }
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    s.toLower(icu::Locale::getRoot());
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace pondrik
