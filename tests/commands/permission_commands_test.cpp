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

// The opened lines, once `count` are there (the browser set-up is opened without waiting).
std::vector<std::string> opened_lines(const std::filesystem::path& log, std::size_t count) {
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) {
        lines.clear();
        std::string text = read_file_text(log);
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        if (lines.size() >= count) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lines;
}

bool is_setup_page(const std::string& path) {
    return path.ends_with("/browser-extension/setup.html");
}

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

TEST(PermissionCommands, OnlyTheBrowserAccessPromptOpensSomething) {
    Driver driver;
    driver.set_env("PATH", stub_opener(driver.home()).string());
    const Lines answers = driver.run({
        R"({"cmd":"open_system_settings","args":{"pane":"accessibility"}})",
        R"({"cmd":"open_system_settings","args":{"pane":"automation"}})",
        R"({"cmd":"trigger_permission_prompt","args":{"pane":"automation"}})",
        R"({"cmd":"trigger_permission_prompt","args":{"pane":"accessibility"}})",
        R"({"cmd":"get_permission_status"})",
    });
    // No display: titles cannot be read; no browser extension reports to the driver.
    EXPECT_EQ(answers,
              (Lines{R"({"ok":null})", R"({"ok":null})", R"({"ok":null})", R"({"ok":null})",
                     R"({"ok":{"accessibility":false,"automation":false}})"}));
    // Window titles need no permission on X11, and browser access has no settings pane: only
    // its prompt opens something, the extension's set-up page.
    const auto opened = opened_lines(driver.home() / "opened.log", 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(is_setup_page(opened[0])) << opened[0];
}

TEST(PermissionCommands, AutomationSettingsAreOpenedWithoutWaiting) {
    Driver driver;
    driver.set_env("PATH", stub_opener(driver.home()).string());
    EXPECT_EQ(driver.answer(R"({"cmd":"open_automation_settings"})"), R"({"ok":null})");
    const auto opened = opened_lines(driver.home() / "opened.log", 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(is_setup_page(opened[0])) << opened[0];
}

TEST(PermissionCommands, AMissingOpenToolFailsNoCommand) {
    Driver driver;
    const auto empty = driver.home() / "empty";
    std::filesystem::create_directories(empty);
    driver.set_env("PATH", empty.string());
    const Lines answers = driver.run({
        R"({"cmd":"open_system_settings","args":{"pane":"automation"}})",
        R"({"cmd":"open_automation_settings"})",
        R"({"cmd":"trigger_permission_prompt","args":{"pane":"automation"}})",
        R"({"cmd":"open_system_settings","args":{"pane":"accessibility"}})",
    });
    EXPECT_EQ(answers,
              (Lines{R"({"ok":null})", R"({"ok":null})", R"({"ok":null})", R"({"ok":null})"}));
}

}  // namespace
}  // namespace pondrik
