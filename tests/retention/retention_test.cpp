#include "retention/retention.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../support/temp_dir.h"

namespace pondrik {
namespace {

namespace fs = std::filesystem;
using Opt = std::optional<std::string>;

using testing::read_file_text;
using testing::write_file_text;

// An activity record whose title a sweep must remove.
constexpr const char* kSecretLine =
    R"({"type":"activity","ts":"t","state":"idle","bundle_id":null,"window_title":"secret","browser_url":null,"music":false})"
    "\n";

ino_t inode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

CivilDate date(const char* text) {
    return *parse_date(text);
}

SessionRecord activity(Opt bundle, Opt title, Opt url, AnimationState state,
                       bool redacted = false) {
    return SessionRecord{SessionRecord::Activity{"2026-01-14T10:00:00+01:00", state,
                                                 std::move(bundle), std::move(title),
                                                 std::move(url), false, redacted}};
}

// ---- the address a redacted record keeps ----

struct AddressCase {
    const char* url;
    Opt expected;
};

// Names the case after its address, each character a test name cannot hold written as "_" and
// its code in hex, so that its name stays the same from build to build and tells it apart.
void PrintTo(const AddressCase& c, std::ostream* os) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char* p = c.url; *p; ++p) {
        const auto ch = static_cast<unsigned char>(*p);
        if (std::isalnum(ch) || ch == '.') {
            *os << static_cast<char>(ch);
        } else {
            *os << '_' << kHex[ch >> 4] << kHex[ch & 15];
        }
    }
}

class RedactedAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(RedactedAddressTest, KeepsSchemeAndHostOnly) {
    EXPECT_EQ(redacted_address(GetParam().url), GetParam().expected) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, RedactedAddressTest,
    ::testing::Values(
        AddressCase{"HTTPS://GitHub.COM:8443/Org/Repo?Tab=1", "https://github.com/"},
        AddressCase{"http://example.com", "http://example.com/"},
        AddressCase{"https://example.com?q=secret", "https://example.com/"},
        AddressCase{"https://example.com#token=abc", "https://example.com/"},
        AddressCase{"https://ana:hunter2@Host.example/p", "https://host.example/"},
        AddressCase{"https://a@b@c.example:80/", "https://c.example/"},
        AddressCase{"https://ana@example.com?x=@evil", "https://example.com/"},
        AddressCase{"https:// spaced.example /x", "https://spaced.example/"},
        AddressCase{"https://İNDEX.example/", "https://i\u0307ndex.example/"},
        AddressCase{"ftp://files.example.com/pub", std::nullopt},
        AddressCase{"file:///etc/passwd", std::nullopt},
        AddressCase{"example.com/path", std::nullopt}, AddressCase{"https://", std::nullopt},
        AddressCase{"http:///path", std::nullopt}, AddressCase{"https://?q=1", std::nullopt},
        AddressCase{"https://user@/x", std::nullopt}, AddressCase{"https://  :443/", std::nullopt},
        // A backslash starts the path, as browsers read it.
        AddressCase{"https://example.com\\secret/x", "https://example.com/"},
        AddressCase{"https://example.com\\@evil.example/", "https://example.com/"},
        // ";" parameters go, in the user information too.
        AddressCase{"https://example.com;jsessionid=abc", "https://example.com/"},
        AddressCase{"https://example.com:8080;sid=1/x", "https://example.com/"},
        AddressCase{"https://ana:pa;ss@example.com/", "https://example.com/"},
        // White space inside the host: no host at all.
        AddressCase{"https://exa mple.com/", std::nullopt},
        AddressCase{"https://example.com\tsecret/", std::nullopt},
        AddressCase{"https://example.com\nsecret", std::nullopt},
        AddressCase{"https://exa\"mple.com/", std::nullopt},
        // IPv6 hosts keep their brackets and lose the port.
        AddressCase{"https://[2001:DB8::1]:8443/x?q=1", "https://[2001:db8::1]/"},
        AddressCase{"http://ana:pw@[::1]/", "http://[::1]/"},
        AddressCase{"http://[::ffff:192.0.2.1]", "http://[::ffff:192.0.2.1]/"},
        AddressCase{"https://[2001:db8::1/x", std::nullopt},
        AddressCase{"https://[]/", std::nullopt},
        AddressCase{"https://[secret.example]/", std::nullopt},
        AddressCase{"https://[::1]secret/", std::nullopt}));

// ---- one record ----

TEST(RedactRecordTest, RedactsActivityAndRederivesItsState) {
    const UserConfig config = UserConfig::defaults();
    SessionRecord out = redact_record(
        activity("com.google.Chrome", "PR #3", "https://GitHub.com/o/r", AnimationState::Browsing),
        config);
    EXPECT_EQ(out, activity("com.google.Chrome", {}, "https://github.com/", AnimationState::Coding,
                            true));
}

TEST(RedactRecordTest, KeepsNewTabAddressesSleepingAndAbsentAddresses) {
    const UserConfig config = UserConfig::defaults();
    EXPECT_EQ(redact_record(activity("com.google.Chrome", "New Tab", "Chrome://NewTab/",
                                     AnimationState::Reading),
                            config),
              activity("com.google.Chrome", {}, "Chrome://NewTab/", AnimationState::Reading, true));
    EXPECT_EQ(redact_record(activity("com.microsoft.vscode", "main.cpp", "https://github.com/x",
                                     AnimationState::Sleeping),
                            config),
              activity("com.microsoft.vscode", {}, "https://github.com/", AnimationState::Sleeping,
                       true));
    EXPECT_EQ(redact_record(activity({}, "x", {}, AnimationState::Music), config),
              activity({}, {}, {}, AnimationState::Idle, true));
}

TEST(RedactRecordTest, LeavesRedactedRecordsAndOtherKindsAlone) {
    UserConfig config = UserConfig::defaults();
    config.site_rules.push_back(SiteRule{"github", "social"});
    const SessionRecord redacted =
        activity("com.google.Chrome", "kept", "https://github.com/x", AnimationState::Coding, true);
    EXPECT_EQ(redact_record(redacted, config), redacted);
    const SessionRecord pause{SessionRecord::PauseStart{"2026-01-14T10:00:00+01:00", std::nullopt}};
    EXPECT_EQ(redact_record(pause, config), pause);
}

// One redactor serves a whole day and remembers what each sample and each address become; read
// line by line it reads each line into one record. Every line must come out as redact_record
// alone makes its record, whatever the lines before it held.
TEST(RedactRecordTest, OneRedactorForADayGivesWhatEachRecordAloneGets) {
    UserConfig config = UserConfig::defaults();
    config.site_rules.push_back(SiteRule{"standup", "email"});
    const std::vector<SessionRecord> kinds = {
        activity("com.google.Chrome", "Standup notes", "https://Docs.example/d/1",
                 AnimationState::Idle),
        activity("com.google.Chrome", "Other page", "https://Docs.example/d/1",
                 AnimationState::Idle),
        activity("com.google.Chrome", {}, "https://Docs.example/d/1", AnimationState::Idle),
        activity("com.google.Chrome", "New Tab", "chrome://newtab/", AnimationState::Reading),
        activity("com.google.Chrome", "x", "ftp://files.example/", AnimationState::Idle),
        activity("com.google.Chrome", "x", "https://github.com/o/r", AnimationState::Sleeping),
        activity("com.google.Chrome", "x", "https://github.com/o/r", AnimationState::Email, true),
        activity("com.microsoft.vscode", "main.cpp", {}, AnimationState::Idle),
        activity({}, {}, {}, AnimationState::Music),
        SessionRecord{SessionRecord::PauseStart{"2026-01-14T10:00:00+01:00", "later"}},
        SessionRecord{SessionRecord::PauseStart{"2026-01-14T10:00:00+01:00", std::nullopt}},
    };
    DayRedactor by_record(config);
    DayRedactor by_line(config);
    for (std::size_t i = 0; i < 5 * kinds.size(); ++i) {
        const SessionRecord& stored = kinds[(i * 7) % kinds.size()];
        const SessionRecord alone = redact_record(stored, config);
        EXPECT_EQ(by_record.redact(stored), alone) << stored.serialize();
        std::string line;
        by_line.redact_line(stored.serialize(), line);
        EXPECT_EQ(line, alone.serialize()) << stored.serialize();
    }
    std::string kept;
    by_line.redact_line("not a record", kept);
    EXPECT_EQ(kept, "not a record");
}

// ---- sweeps over a data folder ----

class RetentionSweepTest : public ::testing::Test {
protected:
    void copy_fixture() {
        fs::copy(fs::path(PONDRIK_FIXTURES_DIR) / "retention" / "data", root_,
                 fs::copy_options::recursive);
    }

    // Runs one sweep as of `today` and returns what it wrote to standard error.
    // The logger is made once, like at start-up: it creates the sessions folder only then.
    std::string sweep(const char* today) {
        if (!logger_) {
            logger_.emplace(root_);
        }
        ConfigManager config(root_);
        ::testing::internal::CaptureStderr();
        run_retention_sweep(config, *logger_, date(today));
        return ::testing::internal::GetCapturedStderr();
    }

    fs::path sessions() const { return root_ / "sessions"; }
    std::string marker() const { return read_file_text(sessions() / ".redacted_through"); }

    testing::TempDir dir_{"retention"};
    const fs::path root_ = dir_.path();
    std::optional<SessionLogger> logger_;
};

TEST_F(RetentionSweepTest, RedactsOnlyTheOldDayFileOnce) {
    copy_fixture();
    const fs::path expected = fs::path(PONDRIK_FIXTURES_DIR) / "retention" / "expected";
    const std::string recent = read_file_text(sessions() / "2026-03-11.jsonl");
    const std::string notes = read_file_text(sessions() / "notes.jsonl");
    const std::string leftover = read_file_text(sessions() / "2026-02-18.jsonl.tmp");

    EXPECT_EQ(sweep("2026-03-31"), "[retention] redacted 1 day(s) of logs\n");
    EXPECT_EQ(read_file_text(sessions() / "2026-02-19.jsonl"),
              read_file_text(expected / "2026-02-19.jsonl"));
    EXPECT_EQ(read_file_text(sessions() / "2026-03-11.jsonl"), recent);
    EXPECT_EQ(read_file_text(sessions() / "notes.jsonl"), notes);
    EXPECT_EQ(read_file_text(sessions() / "2026-02-18.jsonl.tmp"), leftover);
    EXPECT_FALSE(fs::exists(sessions() / "2026-02-19.jsonl.tmp"));
    EXPECT_EQ(marker(), "2026-02-28");

    const ino_t old_inode = inode_of(sessions() / "2026-02-19.jsonl");
    EXPECT_EQ(sweep("2026-03-31"), "");
    EXPECT_EQ(inode_of(sessions() / "2026-02-19.jsonl"), old_inode);
    EXPECT_EQ(read_file_text(sessions() / "2026-03-11.jsonl"), recent);
    EXPECT_EQ(marker(), "2026-02-28");
}

// A day file already in its redacted form (redacted before the marker was lost) is counted but
// left as it is; any difference, down to a carriage return, makes the sweep write it again.
TEST_F(RetentionSweepTest, RewritesOnlyDayFilesThatRedactionChanges) {
    const std::string redacted =
        R"({"type":"activity","ts":"t","state":"idle","bundle_id":null,"window_title":null,"browser_url":"https://a.example/","music":false,"redacted":true})";
    const std::string pause = R"({"type":"pause-end","ts":"t"})";
    struct Case {
        std::string content;
        std::string expected;  // empty: left as it is
    };
    const Case cases[] = {
        {redacted + "\n" + pause + "\nnot a record\n", ""},
        {"", ""},
        {redacted + "\r\n", redacted + "\n"},
        {redacted, redacted + "\n"},
        {redacted + "\n \n" + pause + "\n", redacted + "\n" + pause + "\n"},
        {R"({"ts":"t","type":"pause-end"})"
         "\n",
         pause + "\n"},
        {R"({"type":"pause-end", "ts":"t"})"
         "\n",
         pause + "\n"},
        {kSecretLine,
         R"({"type":"activity","ts":"t","state":"idle","bundle_id":null,"window_title":null,"browser_url":null,"music":false,"redacted":true})"
         "\n"},
    };
    fs::create_directories(sessions());
    const fs::path day = sessions() / "2026-01-05.jsonl";
    for (const Case& c : cases) {
        write_file_text(day, c.content);
        fs::remove(sessions() / ".redacted_through");
        const ino_t before = inode_of(day);
        EXPECT_EQ(sweep("2026-03-31"), "[retention] redacted 1 day(s) of logs\n") << c.content;
        const bool kept = c.expected.empty();
        EXPECT_EQ(read_file_text(day), kept ? c.content : c.expected) << c.content;
        EXPECT_EQ(inode_of(day) == before, kept) << c.content;
        EXPECT_EQ(marker(), "2026-02-28");
    }
}

TEST_F(RetentionSweepTest, CutoffKeepsTheLastThirtyDays) {
    fs::create_directories(sessions());
    const std::string line = kSecretLine;
    for (const char* day : {"2026-02-27", "2026-02-28", "2026-03-01", "2026-03-02"}) {
        write_file_text(sessions() / (std::string(day) + ".jsonl"), line);
    }
    EXPECT_EQ(sweep("2026-03-31"), "[retention] redacted 2 day(s) of logs\n");
    EXPECT_EQ(read_file_text(sessions() / "2026-02-28.jsonl").find("secret"), std::string::npos);
    EXPECT_EQ(read_file_text(sessions() / "2026-03-01.jsonl"), line);
    EXPECT_EQ(marker(), "2026-02-28");

    // The next day's sweep takes exactly the day that has just passed the limit.
    EXPECT_EQ(sweep("2026-04-01"), "[retention] redacted 1 day(s) of logs\n");
    EXPECT_EQ(read_file_text(sessions() / "2026-03-02.jsonl"), line);
    EXPECT_EQ(marker(), "2026-03-01");
}

TEST_F(RetentionSweepTest, MarkerDecidesWhatIsReadAgain) {
    fs::create_directories(sessions());
    const std::string line = kSecretLine;
    write_file_text(sessions() / "2026-01-05.jsonl", line);

    // A day on or before the marker is never read again, even unredacted.
    write_file_text(sessions() / ".redacted_through", "2026-01-05");
    EXPECT_EQ(sweep("2026-03-31"), "");
    EXPECT_EQ(read_file_text(sessions() / "2026-01-05.jsonl"), line);
    EXPECT_EQ(marker(), "2026-02-28");

    // A marker that holds no date counts as none.
    write_file_text(sessions() / ".redacted_through", "2026-01-05 junk");
    EXPECT_EQ(sweep("2026-03-31"), "[retention] redacted 1 day(s) of logs\n");

    // A clock set back moves the marker back too.
    EXPECT_EQ(sweep("2026-01-10"), "");
    EXPECT_EQ(marker(), "2025-12-10");
}

TEST_F(RetentionSweepTest, FailureStopsTheSweepAndKeepsTheMarker) {
    fs::create_directories(sessions());
    const std::string line = kSecretLine;
    for (const char* day : {"2026-01-01", "2026-01-02", "2026-01-03", "2026-01-04", "2026-01-05"}) {
        write_file_text(sessions() / (std::string(day) + ".jsonl"), line);
    }
    write_file_text(sessions() / ".redacted_through", "2025-12-01");

    // The sweep visits files in listing order; break the third one it will meet.
    std::vector<fs::path> listed;
    for (const fs::directory_entry& entry : fs::directory_iterator(sessions())) {
        if (entry.path().extension() == ".jsonl") {
            listed.push_back(entry.path());
        }
    }
    ASSERT_EQ(listed.size(), 5u);
    const std::string broken = "{\"type\":\"pause-end\",\"ts\":\"\xff\"}\n";
    write_file_text(listed[2], broken);

    EXPECT_EQ(sweep("2026-03-31"), "[retention] sweep failed: read \"" + listed[2].string() +
                                       "\": stream did not contain valid UTF-8\n");
    EXPECT_EQ(read_file_text(listed[0]).find("secret"), std::string::npos);
    EXPECT_EQ(read_file_text(listed[1]).find("secret"), std::string::npos);
    EXPECT_EQ(read_file_text(listed[2]), broken);
    EXPECT_EQ(read_file_text(listed[3]), line);
    EXPECT_EQ(read_file_text(listed[4]), line);
    EXPECT_EQ(marker(), "2025-12-01");
}

TEST_F(RetentionSweepTest, RewriteGoesThroughNoPlantedLink) {
    fs::create_directories(sessions());
    const fs::path day = sessions() / "2026-01-05.jsonl";
    write_file_text(day, kSecretLine);
    // A link under the name a fixed temporary file would have, and the day file of another day
    // as a link: the first must not lead the rewrite elsewhere, the second is refused.
    write_file_text(root_ / "target.txt", "keep");
    fs::create_symlink(root_ / "target.txt", sessions() / "2026-01-05.jsonl.tmp");
    EXPECT_EQ(sweep("2026-03-31"), "[retention] redacted 1 day(s) of logs\n");
    EXPECT_EQ(read_file_text(root_ / "target.txt"), "keep");
    EXPECT_EQ(read_file_text(day).find("secret"), std::string::npos);
    EXPECT_FALSE(fs::is_symlink(day));
    for (const auto& entry : fs::directory_iterator(sessions())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "2026-01-05.jsonl" || name == "2026-01-05.jsonl.tmp" ||
                    name == ".redacted_through")
            << name;
    }

    fs::create_symlink(root_ / "target.txt", sessions() / "2026-03-01.jsonl");
    const std::string report = sweep("2026-04-30");
    EXPECT_NE(report.find("[retention] sweep failed: open"), std::string::npos) << report;
    EXPECT_EQ(read_file_text(root_ / "target.txt"), "keep");
}

TEST_F(RetentionSweepTest, ReportsFoldersThatCannotBeRead) {
    fs::create_directories(sessions() / "2026-01-07.jsonl");
    EXPECT_EQ(sweep("2026-03-31"), "[retention] sweep failed: read \"" +
                                       (sessions() / "2026-01-07.jsonl").string() +
                                       "\": Is a directory (os error 21)\n");
    EXPECT_FALSE(fs::exists(sessions() / ".redacted_through"));

    fs::remove_all(sessions());
    EXPECT_EQ(sweep("2026-03-31"),
              "[retention] sweep failed: failed to read sessions dir: No such file or directory "
              "(os error 2)\n");
}

}  // namespace
}  // namespace pondrik
