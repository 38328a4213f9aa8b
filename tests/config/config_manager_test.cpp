#include "config/config_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using pondrik::ConfigManager;
using pondrik::UserConfig;

class ConfigManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("pondrik-config-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file() const { return dir_ / "config.json"; }
    void put(std::string_view content) const { std::ofstream(file(), std::ios::binary) << content; }
    std::string slurp() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir_;
};

TEST_F(ConfigManagerTest, MissingFileGivesDefaultsAndCreatesNothing) {
    ConfigManager manager(dir_);
    EXPECT_EQ(manager.get(), UserConfig::defaults());
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(ConfigManagerTest, UnreadableContentGivesDefaultsAndLeavesTheFile) {
    const std::string bad[] = {
        "",
        "{\"focus_mode\":\"monk\"} trailing",
        "\xEF\xBB\xBF{\"focus_mode\":\"monk\"}",
        "{\"focus_mode\":\"monk\",\"app_rules\":[{\"pattern\":\"a\"}]}",
        "{\"focus_mode\":\"m\xFF\"}",
        "\"text\"",
        "42",
        "true",
        "null",
        "{\"focus_mode\":\"monk\",\"focus_mode\":\"chill\"}",
    };
    for (const std::string& content : bad) {
        put(content);
        EXPECT_EQ(ConfigManager(dir_).get(), UserConfig::defaults()) << content;
        EXPECT_EQ(slurp(), content);
    }
    fs::remove(file());
    fs::create_directory(file());
    EXPECT_EQ(ConfigManager(dir_).get(), UserConfig::defaults());
}

TEST_F(ConfigManagerTest, LoadsArrayFormAndUnknownKeys) {
    put("[[[\"slack\",\"work-chat\"]]]");
    EXPECT_EQ(ConfigManager(dir_).get().app_rules.at(0).category, "work-chat");
    put("{\"theme\":1,\"theme\":2,\"focus_mode\":\"monk\"}");
    EXPECT_EQ(ConfigManager(dir_).get().focus_mode, "monk");
}

TEST_F(ConfigManagerTest, MigratesTheLegacySwitchLimit) {
    struct Case {
        const char* goal;
        std::optional<std::uint64_t> per_hr;
    };
    const Case cases[] = {
        {R"({"enabled":true,"max_switches":120})", 15},
        {R"({"max_switches":0})", 10},
        {R"({"max_switches":80})", 10},
        {R"({"max_switches":87})", 10},
        {R"({"max_switches":88})", 11},
        {R"({"max_switches":200})", 25},
        {R"({"max_switches_per_hr":30,"max_switches":400})", 30},
        {R"({"enabled":true})", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string content = std::string(R"({"goal":)") + c.goal + "}";
        put(content);
        UserConfig config = ConfigManager(dir_).get();
        ASSERT_TRUE(config.goal) << c.goal;
        EXPECT_EQ(config.goal->max_switches_per_hr, c.per_hr) << c.goal;
        EXPECT_FALSE(config.goal->max_switches) << c.goal;
        EXPECT_EQ(slurp(), content);
    }
    put(R"({"goal":null})");
    EXPECT_FALSE(ConfigManager(dir_).get().goal);
}

TEST_F(ConfigManagerTest, UpdateWritesIndentedPrivateFileThatLoadsBack) {
    put(R"({"goal":{"enabled":true,"max_switches":120}})");
    ConfigManager manager(dir_);
    UserConfig config = manager.get();
    config.focus_mode = "monk";
    ASSERT_TRUE(manager.update(config));
    EXPECT_EQ(manager.get(), config);
    std::string written = slurp();
    EXPECT_EQ(written, pondrik::write_user_config(config, pondrik::json::Style::indented));
    EXPECT_NE(written.find("\"max_switches_per_hr\": 15"), std::string::npos);
    EXPECT_EQ(written.find("\"max_switches\":"), std::string::npos);
    EXPECT_EQ(ConfigManager(dir_).get(), config);
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ConfigManagerTest, UpdateCreatesMissingFolders) {
    ConfigManager manager(dir_ / "a" / "b");
    ASSERT_TRUE(manager.update(UserConfig::defaults()));
    EXPECT_TRUE(fs::exists(dir_ / "a" / "b" / "config.json"));
}

TEST_F(ConfigManagerTest, FailedSaveIsAnErrorAndKeepsTheOldFileAndConfigCurrent) {
    put(R"({"focus_mode":"chill"})");
    ConfigManager manager(dir_, [] { return false; });
    UserConfig config = manager.get();
    config.focus_mode = "monk";
    const pondrik::Result<void> saved = manager.update(config);
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find("could not be saved"), std::string::npos) << saved.error();
    EXPECT_EQ(manager.get().focus_mode, "chill");
    EXPECT_EQ(slurp(), R"({"focus_mode":"chill"})");
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})), 1u);
}

TEST_F(ConfigManagerTest, CrashBetweenWriteAndRenameLeavesTheOldContent) {
    put(R"({"focus_mode":"chill"})");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ConfigManager manager(dir_, [] {
            ::_exit(7);
            return true;
        });
        UserConfig config = manager.get();
        config.app_rules.assign(10000, pondrik::AppRule{"pattern", "coding"});
        (void)manager.update(config);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(slurp(), R"({"focus_mode":"chill"})");
    EXPECT_EQ(ConfigManager(dir_).get().focus_mode, "chill");
}

TEST_F(ConfigManagerTest, UnwritableFolderOrFileIsAnErrorAndMemoryStaysWithTheFile) {
    fs::path blocked = dir_ / "blocked";
    std::ofstream(blocked) << "a file where the folder should be";
    ConfigManager in_file(blocked);
    UserConfig config;
    config.work_profile = "planner";
    EXPECT_FALSE(in_file.update(config));
    EXPECT_EQ(in_file.get(), UserConfig::defaults());

    // A file that cannot be replaced (here a folder holds its name): the rule added in memory
    // would be gone at the next start.
    fs::path held = dir_ / "held";
    fs::create_directories(held / "config.json" / "inside");
    ConfigManager unreplaceable(held);
    config = unreplaceable.get();
    config.site_rules.push_back(pondrik::SiteRule{"news.example", "social"});
    EXPECT_FALSE(unreplaceable.update(config));
    EXPECT_EQ(unreplaceable.get(), UserConfig::defaults());
    fs::remove_all(held / "config.json");
    EXPECT_TRUE(unreplaceable.update(config));
    EXPECT_EQ(ConfigManager(held).get(), config);
}

TEST_F(ConfigManagerTest, ReadersSeeWholeConfigurations) {
    ConfigManager manager(dir_);
    UserConfig a;
    UserConfig b;
    b.app_rules.assign(50, pondrik::AppRule{"x", "coding"});
    b.focus_mode = "monk";
    std::thread writer([&] {
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(manager.update(i % 2 == 0 ? b : a));
        }
    });
    for (int i = 0; i < 2000; ++i) {
        UserConfig seen = manager.get();
        EXPECT_TRUE(seen == a || seen == b);
    }
    writer.join();
}

}  // namespace
