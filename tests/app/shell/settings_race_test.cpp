// The settings file is read at start-up while anything may be changing the folder: a
// path swapped between a regular file and a FIFO under a reader must never leave the
// reader waiting in open() for a writer that never comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/shell/preferences.h"

namespace tavnor::shell {
namespace {

namespace fs = std::filesystem;

TEST(SettingsRace, APathSwappedBetweenAFileAndAFifoNeverBlocksTheReader) {
    const fs::path folder =
        fs::temp_directory_path() / ("tavnor-settings-race-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path settings = folder / "settings";
    const fs::path other = folder / "other";
    std::ofstream(settings, std::ios::binary) << "language=en\n";
    ASSERT_EQ(::mkfifo(other.c_str(), 0600), 0);

    Preferences english;
    english.language = Language::English;
    const Preferences defaults;

    // The swapper exchanges the two names atomically until the reader is done, or
    // for a bounded number of swaps if a read never returns. A reader blocked in
    // open() on the FIFO is then let go by opening it for writing, which only
    // succeeds while someone waits to read it.
    std::atomic<bool> done{false};
    bool released_a_reader = false;
    std::thread swapper([&] {
        for (int swaps = 0; swaps < 2'000'000 && !done.load(); ++swaps) {
            ::renameat2(AT_FDCWD, settings.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
        }
        for (const fs::path& name : {settings, other}) {
            const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) continue;
            struct stat info;
            if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) released_a_reader = true;
            ::close(fd);
        }
    });
    int as_file = 0, as_defaults = 0;
    for (int start = 0; start < 4'000; ++start) {
        const Preferences read = Preferences::read(settings);
        if (read == english) {
            ++as_file;
        } else {
            EXPECT_EQ(read, defaults) << "read " << start;
            ++as_defaults;
        }
    }
    done = true;
    swapper.join();
    EXPECT_FALSE(released_a_reader) << "a read waited in open() for a FIFO writer";
    EXPECT_EQ(as_file + as_defaults, 4'000);
    fs::remove_all(folder);
}

TEST(SettingsRace, AFifoAtThePathGivesTheDefaults) {
    const fs::path folder =
        fs::temp_directory_path() / ("tavnor-settings-fifo-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path settings = folder / "settings";
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    EXPECT_EQ(Preferences::read(settings), Preferences{});
    // A link to a regular file is followed, as before.
    const fs::path target = folder / "real";
    std::ofstream(target, std::ios::binary) << "animations=off\n";
    fs::remove(settings);
    fs::create_symlink(target, settings);
    EXPECT_FALSE(Preferences::read(settings).animations);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tavnor::shell
