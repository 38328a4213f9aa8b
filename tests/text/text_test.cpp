#include <gtest/gtest.h>

#include <cerrno>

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
