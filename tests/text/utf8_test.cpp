#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace pondrik {
namespace {

TEST(Utf8Test, AcceptsWellFormedText) {
    for (const std::string text :
         {"", "plain ascii", "caf\xc3\xa9", "\xe2\x82\xac 5", "\xf0\x9f\x90\x8a gator",
          "\xf4\x8f\xbf\xbf", "a line longer than eight bytes \xc3\xa9 and more after it"}) {
        EXPECT_TRUE(is_valid_utf8(text)) << text;
    }
}

TEST(Utf8Test, RejectsMalformedText) {
    for (const std::string text :
         {"\x80", "a\xff", "\xc0\x80", "\xed\xa0\x80", "\xe2\x82", "x\xf4\x90\x80\x80", "\xc3",
          // Past and inside runs of eight plain bytes.
          "01234567\xff", "0123456789abcde\xc3",
          "0123456\x80"
          "01234567",
          "01234567\xe2\x82"}) {
        EXPECT_FALSE(is_valid_utf8(text)) << text;
    }
}

}  // namespace
}  // namespace pondrik
