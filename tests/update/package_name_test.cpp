#include "update/package_name.h"

#include <gtest/gtest.h>

namespace pondrik {
namespace {

TEST(PackageNameTest, SignedNameMustBeTheAddressesAndCarryTheOfferedRelease) {
    const std::string base = "https://dl.example.org/releases/";
    struct Case {
        const char* signed_name;
        std::string url;
        const char* version;
        bool ok;
    } cases[] = {
        {"pondrik-0.2.0-linux-x86_64.tar.gz", base + "pondrik-0.2.0-linux-x86_64.tar.gz", "0.2.0",
         true},
        {"pondrik-0.2.0-linux-x86_64.tar.gz", base + "pondrik-0.2.0-linux-x86_64.tar.gz?x=1",
         "0.2.0", true},
        {"pondrik 0.2.0-linux-x86_64.tar", base + "pondrik%200.2.0-linux-x86_64.tar", "0.2.0",
         true},
        {"pondrik-0.3.0-rc.1-linux-x86_64.tar", base + "pondrik-0.3.0-rc.1-linux-x86_64.tar",
         "0.3.0-rc.1", true},
        // Another release's file, or another platform's.
        {"pondrik-0.1.0-linux-x86_64.tar.gz", base + "pondrik-0.1.0-linux-x86_64.tar.gz", "0.2.0",
         false},
        {"pondrik-0.2.0-linux-aarch64.tar.gz", base + "pondrik-0.2.0-linux-aarch64.tar.gz", "0.2.0",
         false},
        {"pondrik-10.2.0-linux-x86_64.tar.gz", base + "pondrik-10.2.0-linux-x86_64.tar.gz", "0.2.0",
         false},
        {"pondrik-1.0.2.0-linux-x86_64.tar.gz", base + "pondrik-1.0.2.0-linux-x86_64.tar.gz",
         "0.2.0", false},
        {"pondrik-0.2.0-rc.1-linux-x86_64.tar", base + "pondrik-0.2.0-rc.1-linux-x86_64.tar",
         "0.2.0", false},
        {"pondrik-0.2.0-linux-x86_64v2.tar", base + "pondrik-0.2.0-linux-x86_64v2.tar", "0.2.0",
         false},
        {"pondrik-0.2.0.tar.gz", base + "pondrik-0.2.0.tar.gz", "0.2.0", false},
        // The name signed is not the name fetched.
        {"pondrik-0.1.0-linux-x86_64.tar.gz", base + "pondrik-0.2.0-linux-x86_64.tar.gz", "0.2.0",
         false},
        {"pondrik-0.2.0-linux-x86_64.tar.gz", base + "x%2Fpondrik-0.2.0-linux-x86_64.tar.gz",
         "0.2.0", false},
        {"pondrik-0.2.0-linux-x86_64.tar.gz",
         "https://dl.example.org/pondrik-0.2.0-linux-x86_64.tar.gz/", "0.2.0", false},
        {"", base, "0.2.0", false},
        {"pondrik-0.2.0-linux-x86_64.tar.gz", "not an address", "0.2.0", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_package_name(c.signed_name, c.url, c.version, "linux-x86_64").ok(), c.ok)
            << c.signed_name << " from " << c.url << " as " << c.version;
    }
}

}  // namespace
}  // namespace pondrik
