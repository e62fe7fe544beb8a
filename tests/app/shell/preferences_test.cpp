// Reading and saving the settings file: the file format, its bounds, and saves that
// fail without harming the file that is there.
#include "app/shell/preferences.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/durable_file.h"

namespace tavnor::shell {
namespace {

namespace fs = std::filesystem;

// Every test works in its own folder, named after the process id and the test, so test processes
// running side by side do not touch each other's files.
class SettingsFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tavnor-settings-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run with the same process id may have ended before TearDown, so its leftovers
        // go first; entries() relies on an empty start.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Only names the path. Each test decides what stands there: a file, a folder, a pipe or
    // nothing.
    fs::path file() const { return folder_ / "settings"; }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement.
    // Opening it truncates, so no text of an earlier case remains.
    void write(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
    std::string contents() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Counts direct children only: a nested folder is one entry however much it holds, and a
    // temporary file left beside the settings would add one.
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_;
};

struct ReadCase {
    const char* name;
    std::string text;
    std::uint8_t engine;
    bool animations;
    Language language;
};

// An unknown value is not treated alike for all keys. After search=Bing, the unknown "google"
// leaves engine 2 in place, while language=de after language=en goes back to Russian, and
// animations=1 after off turns them on again.
TEST_F(SettingsFolder, ReadsKeysExactlyAndLaterLinesWin) {
    // Long enough to pass the 4096-byte bound: 12 bytes of "search=Bing\n", 5000 of padding and a
    // newline put language=en at offset 5013, so only the search line counts.
    const std::string padding(5000, '#');
    const std::vector<ReadCase> cases = {
        {"only language", "language=en", 0, true, Language::English},
        {"upper-case OFF keeps animations", "animations=OFF\n", 0, true, Language::Russian},
        {"lower-case engine name is ignored", "search=Bing\nsearch=google\n", 2, true,
         Language::Russian},
        {"all three, CRLF", "search=Brave Search\r\nanimations=off\r\nlanguage=en\r\n", 3, false,
         Language::English},
        {"later line wins", "language=en\nlanguage=de\nanimations=off\nanimations=1\n", 0, true,
         Language::Russian},
        {"split at the first equals sign", "search=Google=x\nlanguage==en\n", 0, true,
         Language::Russian},
        {"keys are exact", " language=en\nLanguage=en\nlanguage =en\n", 0, true, Language::Russian},
        {"garbage", "\x01\x02 no equals here\n===\n\n", 0, true, Language::Russian},
        {"lines after the first 4096 bytes",
         "search=Bing\n" + padding + "\nlanguage=en\nanimations=off\n", 2, true, Language::Russian},
        {"invalid UTF-8 gives defaults", "search=Bing\nlanguage=en\n\xff\n", 0, true,
         Language::Russian},
        {"a surrogate is not UTF-8", "language=en\n\xed\xa0\x80\n", 0, true, Language::Russian},
        {"Cyrillic is UTF-8", "# настройки\nlanguage=en\n", 0, true, Language::English},
    };
    for (const ReadCase& c : cases) {
        write(c.text);
        const Preferences read = Preferences::read(file());
        EXPECT_EQ(read.search_engine, c.engine) << c.name;
        EXPECT_EQ(read.animations, c.animations) << c.name;
        EXPECT_EQ(read.language, c.language) << c.name;
        // Bad content is not a failed save, so even the rejected files leave the mark unset.
        EXPECT_FALSE(read.save_failed) << c.name;
    }
}

TEST_F(SettingsFolder, UnreadableOrMissingFilesGiveDefaults) {
    EXPECT_EQ(Preferences::read(std::nullopt), Preferences{});
    EXPECT_EQ(Preferences::read(file()), Preferences{});  // missing
    fs::create_directories(file());                       // a folder where the file should be
    EXPECT_EQ(Preferences::read(file()), Preferences{});
    // The folder is empty, so remove() can delete it; mkfifo fails if the name is still taken.
    fs::remove(file());
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);  // a pipe, which would block a reader
    EXPECT_EQ(Preferences::read(file()), Preferences{});
}

TEST_F(SettingsFolder, SaveWritesThreeLinesThatReadBack) {
    Preferences preferences;
    preferences.search_engine = 3;
    preferences.animations = false;
    preferences.language = Language::English;
    // The folder "nested" does not exist yet, so save has to create it.
    preferences.save(folder_ / "nested" / "settings");
    EXPECT_FALSE(preferences.save_failed);
    EXPECT_EQ(Preferences::read(folder_ / "nested" / "settings"), preferences);

    preferences.save(file());
    // Compares the exact bytes: the order of the keys, the final newline, and engine 3 stored by
    // name instead of by number.
    EXPECT_EQ(contents(), "search=Brave Search\nanimations=off\nlanguage=en\n");
    EXPECT_EQ(entries(), 2u);  // the file and the nested folder: no temporary file left
}

TEST_F(SettingsFolder, FailedSavesMarkTheFailureAndKeepTheOldFile) {
    Preferences preferences;
    preferences.save(std::nullopt);
    EXPECT_TRUE(preferences.save_failed);

    // The settings path is a folder: the temporary file is written, the rename fails.
    fs::create_directories(file() / "inside");
    preferences.save(file());
    EXPECT_TRUE(preferences.save_failed);
    EXPECT_TRUE(fs::is_directory(file() / "inside"));
    // Only the folder remains, so the temporary file was removed after the failed rename.
    EXPECT_EQ(entries(), 1u);
    fs::remove_all(file());

    // The parent "folder" is a file: nothing can be created under it.
    write("search=Bing\n");
    preferences.save(file() / "settings");
    EXPECT_TRUE(preferences.save_failed);
    EXPECT_EQ(contents(), "search=Bing\n");

    // A successful save clears the mark.
    preferences.save(file());
    EXPECT_FALSE(preferences.save_failed);
}

TEST_F(SettingsFolder, AWriteCutShortNeverReplacesTheFile) {
    write("language=en\n");
    // Cap this process's file size so that the write of the temporary file fails
    // half-way (the way a full disk would).
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, a write past the cap returns
    // an error that the code under test can handle.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = saved;
    // The new text is 44 bytes long, so the cap of 10 stops it part-way. Only the soft limit is
    // lowered, which lets the process raise it again afterwards.
    capped.rlim_cur = 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &capped), 0);
    // The result is checked only after the limit and the handler are restored, since test output
    // sent to a file would run into the same cap.
    const auto result =
        platform::replace_file_durably(file(), "search=DuckDuckGo\nanimations=on\nlanguage=ru\n");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);

    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(contents(), "language=en\n");
    EXPECT_EQ(entries(), 1u);
}

TEST(TemporaryName, CarriesProcessIdAndEndsInTmp) {
    const fs::path name = platform::temporary_sibling("/x/settings").filename();
    const std::string prefix = "settings." + std::to_string(::getpid()) + "-";
    EXPECT_TRUE(name.string().starts_with(prefix)) << name;
    EXPECT_EQ(name.extension(), ".tmp");
    // The 4 stands for ".tmp", so at least 16 characters must lie between the prefix and the
    // extension.
    EXPECT_GT(name.string().size(), prefix.size() + 4 + 15);  // nanoseconds since 1970: 19 digits
}

}  // namespace
}  // namespace tavnor::shell
