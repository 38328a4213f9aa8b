// The permission commands through pondrik-dispatch, with a stand-in for the settings opener.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../support/temp_dir.h"
#include "driver.h"

namespace pondrik {
namespace {

using testing::Driver;
using testing::read_file_text;
using Lines = std::vector<std::string>;

constexpr const char* kAutomationAddress =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";

// A PATH folder whose xdg-open writes its arguments to `log`, one per line.
std::filesystem::path stub_opener(const std::filesystem::path& home) {
    const auto bin = home / "bin";
    std::filesystem::create_directories(bin);
    const auto tool = bin / "xdg-open";
    testing::write_file_text(
        tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + (home / "opened.log").string() + "'\n");
    ::chmod(tool.c_str(), 0755);
    return bin;
}

TEST(PermissionCommands, UnknownPanesAreRefusedBeforeAnythingStarts) {
    Driver driver;
    driver.set_env("PATH", stub_opener(driver.home()).string());
    const Lines answers = driver.run({
        R"({"cmd":"trigger_permission_prompt","args":{"pane":"Accessibility"}})",
        R"({"cmd":"open_system_settings","args":{"pane":"Accessibility"}})",
        R"({"cmd":"open_system_settings","args":{"pane":"automation "}})",
        R"({"cmd":"trigger_permission_prompt","args":{"pane":""}})",
        R"({"cmd":"open_system_settings","args":{}})",
    });
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0], R"({"err":"unknown pane: Accessibility"})");
    EXPECT_EQ(answers[1], R"({"err":"unknown pane: Accessibility"})");
    EXPECT_EQ(answers[2], R"({"err":"unknown pane: automation "})");
    EXPECT_EQ(answers[3], R"({"err":"unknown pane: "})");
    EXPECT_EQ(answers[4].rfind(R"({"err":"invalid args `pane`)", 0), 0u) << answers[4];
    EXPECT_FALSE(std::filesystem::exists(driver.home() / "opened.log"));
}

TEST(PermissionCommands, SettingsPanesOpenThroughTheOpenTool) {
    Driver driver;
    driver.set_env("PATH", stub_opener(driver.home()).string());
    const Lines answers = driver.run({
        R"({"cmd":"open_system_settings","args":{"pane":"accessibility"}})",
        R"({"cmd":"open_system_settings","args":{"pane":"automation"}})",
        R"({"cmd":"trigger_permission_prompt","args":{"pane":"automation"}})",
        R"({"cmd":"trigger_permission_prompt","args":{"pane":"accessibility"}})",
        R"({"cmd":"get_permission_status"})",
    });
    // No display: titles cannot be read; the desktop has no scripting permission to refuse.
    EXPECT_EQ(answers,
              (Lines{R"({"ok":null})", R"({"ok":null})", R"({"ok":null})", R"({"ok":null})",
                     R"({"ok":{"accessibility":false,"automation":true}})"}));
    // open_system_settings waits for the tool, so the address is there already. Window titles
    // need no permission on X11: nothing is opened for them.
    EXPECT_EQ(read_file_text(driver.home() / "opened.log"), std::string(kAutomationAddress) + "\n");
}

TEST(PermissionCommands, AutomationSettingsAreOpenedWithoutWaiting) {
    Driver driver;
    driver.set_env("PATH", stub_opener(driver.home()).string());
    EXPECT_EQ(driver.answer(R"({"cmd":"open_automation_settings"})"), R"({"ok":null})");
    const auto log = driver.home() / "opened.log";
    for (int i = 0; i < 100 && read_file_text(log).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(read_file_text(log), std::string(kAutomationAddress) + "\n");
}

TEST(PermissionCommands, AMissingOpenToolFailsOnlyTheCommandThatWaits) {
    Driver driver;
    const auto empty = driver.home() / "empty";
    std::filesystem::create_directories(empty);
    driver.set_env("PATH", empty.string());
    const Lines answers = driver.run({
        R"({"cmd":"open_system_settings","args":{"pane":"automation"}})",
        R"({"cmd":"open_automation_settings"})",
        R"({"cmd":"open_system_settings","args":{"pane":"accessibility"}})",
    });
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].rfind("{\"err\":", 0), 0u) << answers[0];
    EXPECT_NE(answers[0].find("xdg-open"), std::string::npos) << answers[0];
    EXPECT_EQ(answers[1], R"({"ok":null})");
    EXPECT_EQ(answers[2], R"({"ok":null})");
}

}  // namespace
}  // namespace pondrik
