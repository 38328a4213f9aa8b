#include "activity/builtin_tables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <set>
#include <string>

namespace pondrik {
namespace {

std::size_t entry_count(std::span<const BuiltinGroup> groups) {
    std::size_t count = 0;
    for (const BuiltinGroup& group : groups) {
        count += group.entries.size();
    }
    return count;
}

TEST(BuiltinTablesTest, HoldEveryGroupAndList) {
    EXPECT_EQ(builtin_app_groups().size(), 8u);
    EXPECT_EQ(entry_count(builtin_app_groups()), 79u);
    EXPECT_EQ(builtin_browsers().size(), 7u);
    EXPECT_EQ(builtin_site_lists_for_address().size(), 9u);
    EXPECT_EQ(entry_count(builtin_site_lists_for_address()), 158u);
}

TEST(BuiltinTablesTest, TitlePassTriesTheSameListsWithSocialAndEntertainmentLast) {
    const auto by_address = builtin_site_lists_for_address();
    const auto by_title = builtin_site_lists_for_title();
    ASSERT_EQ(by_title.size(), by_address.size());
    std::set<const void*> address_lists;
    for (const BuiltinGroup& list : by_address) {
        address_lists.insert(list.entries.data());
    }
    for (const BuiltinGroup& list : by_title) {
        EXPECT_TRUE(address_lists.count(list.entries.data()));
    }
    EXPECT_EQ(by_title[by_title.size() - 2].category, AppCategory::Social);
    EXPECT_EQ(by_title[by_title.size() - 1].category, AppCategory::Entertainment);
    EXPECT_EQ(by_address[0].category, AppCategory::Social);
    EXPECT_EQ(by_address[1].category, AppCategory::Entertainment);
}

// The categoriser tells matches apart by category alone.
TEST(BuiltinTablesTest, NoTableNamesACategoryTwice) {
    for (const auto& table : {builtin_app_groups(), builtin_site_lists_for_address()}) {
        std::set<AppCategory> seen;
        for (const BuiltinGroup& group : table) {
            EXPECT_TRUE(seen.insert(group.category).second);
        }
    }
}

TEST(BuiltinTablesTest, SiteEntriesAreLowerCaseAndNonEmpty) {
    for (const BuiltinGroup& list : builtin_site_lists_for_address()) {
        for (std::string_view entry : list.entries) {
            EXPECT_FALSE(entry.empty());
            for (char c : entry) {
                EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << entry;
            }
        }
    }
}

}  // namespace
}  // namespace pondrik
