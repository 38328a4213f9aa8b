#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "text/error_text.h"
#include "text/lower.h"
#include "text/trim.h"

namespace {

TEST(ToLower, FullUnicodeLowerCasing) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Com.Google.Chrome", "com.google.chrome"},
        {"", ""},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},                // ÉTÉ
        {"\xCE\x91\xCE\xA3", "\xCE\xB1\xCF\x82"},                  // ΑΣ -> ας (final sigma)
        {"\xC4\xB0", "i\xCC\x87"},                                 // İ -> i + combining dot
        {"\xD0\x9C\xD0\x98\xD0\xA0", "\xD0\xBC\xD0\xB8\xD1\x80"},  // МИР
        {"\xF0\x9F\x90\x8A X", "\xF0\x9F\x90\x8A x"},              // emoji unchanged
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pondrik::to_lower(c.in), c.out) << c.in;
    }
}

// Titles of ASCII and characters without case take a quicker way than ICU: both must agree, at
// the edges of every range the quick way trusts and for text it must hand over.
TEST(ToLower, QuickWayAgreesWithIcu) {
    const auto icu_lower = [](const std::string& in) {
        icu::UnicodeString s = icu::UnicodeString::fromUTF8(in);
        s.toLower(icu::Locale::getRoot());
        std::string out;
        s.toUTF8String(out);
        return out;
    };
    const auto utf8 = [](char32_t cp) {
        icu::UnicodeString s(static_cast<UChar32>(cp));
        std::string out;
        s.toUTF8String(out);
        return out;
    };
    const char32_t edges[] = {0x7F,    0x80,    0xBF,    0xC0,    0xD6,    0xD7,    0xDE,   0xDF,
                              0xFF,    0x100,   0x1FFF,  0x2000,  0x20FF,  0x2100,  0x2126, 0x212A,
                              0x2160,  0x218F,  0x2190,  0x23FF,  0x2400,  0x24B6,  0x24FF, 0x2500,
                              0x27BF,  0x27C0,  0x2AFF,  0x2B00,  0x2BFF,  0x2C00,  0x2FFF, 0x3000,
                              0x30FF,  0x3100,  0x4DFF,  0x4E00,  0x9FFF,  0xA000,  0xABFF, 0xAC00,
                              0xD7A3,  0xD7A4,  0xFDFF,  0xFE00,  0xFE0F,  0xFE10,  0xFF21, 0x1EFFF,
                              0x1F000, 0x1F130, 0x1F170, 0x1FAFF, 0x1FB00, 0x10400, 0x3A3};
    for (char32_t cp : edges) {
        for (const std::string& text : {"Ab " + utf8(cp) + " Cd", utf8(cp) + utf8(0x3A3)}) {
            EXPECT_EQ(pondrik::to_lower(text), icu_lower(text))
                << std::hex << static_cast<std::uint32_t>(cp);
        }
    }
    // Runs of ASCII are lower-cased eight bytes at a time: every byte, at every place in a word.
    std::string ascii;
    for (int c = 1; c < 0x80; ++c) {
        ascii.push_back(static_cast<char>(c));
    }
    for (std::size_t shift = 0; shift < 8; ++shift) {
        const std::string text = std::string(shift, 'Q') + ascii + "\xE2\x80\x94" + ascii;
        EXPECT_EQ(pondrik::to_lower(text), icu_lower(text)) << shift;
    }
    // Malformed text: ICU replaces what it cannot read, over-long forms included.
    for (const std::string text : {"A\xC3", "A\xE2\x80", "A\xC0\xAF", "A\xE0\x80\xA0",
                                   "A\xF0\x82\x80\x80", "A\xF5\x80\x80\x80", "A\x80"}) {
        EXPECT_EQ(pondrik::to_lower(text), icu_lower(text)) << text;
    }
}

TEST(TrimUnicode, DropsEveryKindOfWhiteSpaceAtTheEndsOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {" \t a b \r\n", "a b"},
        {"\u00a0\u3000x\u2028\u202f", "x"},  // no-break, ideographic, line separator
        {"\u200bx", "\u200bx"},              // a zero-width space is no white space
        {"\u00a0\u00a0", ""},
        {" \xff ", "\xff"},  // a stray byte stays
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pondrik::trim_unicode(c.in), c.out) << c.in;
    }
}

TEST(OsErrorText, EndsWithTheErrorNumber) {
    EXPECT_EQ(pondrik::os_error_text(ENOENT), "No such file or directory (os error 2)");
    EXPECT_EQ(pondrik::os_error_text(EACCES), "Permission denied (os error 13)");
}

TEST(QuotePath, EscapesQuotesBackslashesAndControlCharacters) {
    struct Case {
        std::string in;
        const char* out;
    };
    const Case cases[] = {
        {"/home/a/config.json", "\"/home/a/config.json\""},
        {"/a \"b\"\\c", "\"/a \\\"b\\\"\\\\c\""},
        {"a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
        {std::string("a\0b", 3), "\"a\\0b\""},
        {"a\x1b\x7f", "\"a\\u{1b}\\u{7f}\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
        {"bad\xFF", "\"bad\\xff\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pondrik::quote_path(c.in), c.out);
    }
}

}  // namespace
