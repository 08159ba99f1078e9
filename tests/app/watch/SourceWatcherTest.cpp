// Which edits of a game source folder the watcher reports: complete files under lua/ and bundles/ only, each
// once, hidden files left out, and folders made later watched too.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/watch/SourceWatcher.h"

namespace fs = std::filesystem;
using hearth::app::SourceWatcher;
using Changes = std::set<std::string>;

namespace {

// Gives each test a small game folder of its own. The files made in SetUp exist before any watcher
// does, so they must not show up as changes.
class SourceWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("hearth_watch_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "lua" / "ui");
        fs::create_directories(dir / "bundles" / "data");
        write("game.json", "{}");
        write("lua/Main.lua", "x = 1");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary that closes at the end of the statement, so each call is one
    // finished write. The parent folder must already exist, since a stream creates none.
    void write(const std::string& relative, const std::string& text) { std::ofstream(dir / relative) << text; }

    fs::path dir;
};

} // namespace

TEST_F(SourceWatcherTest, ReportsCompleteFilesUnderTheBundleFoldersEachOnce) {
    SourceWatcher w(dir.string());
    EXPECT_EQ(w.changes(), Changes{});
    write("lua/Main.lua", "x = 2");
    // Two finished writes to one file before the next question must give one entry.
    write("lua/Main.lua", "x = 3");
    write("lua/ui/Title.lua", "t = 1");
    write("bundles/data/note.txt", "n");
    write("game.json", "{ }"); // not a bundle's folder
    EXPECT_EQ(w.changes(), (Changes{"bundles/data/note.txt", "lua/Main.lua", "lua/ui/Title.lua"}));
    EXPECT_EQ(w.changes(), Changes{}); // taken
    // A removal counts as a change as well, under the path the file had.
    fs::remove(dir / "lua" / "ui" / "Title.lua");
    EXPECT_EQ(w.changes(), Changes{"lua/ui/Title.lua"});
}

TEST_F(SourceWatcherTest, AWriteCountsWhenTheFileIsClosedAndATemporaryFileWhenRenamedIntoPlace) {
    SourceWatcher w(dir.string());
    // A raw descriptor is used so that the moment of closing is in the test's hands, apart from
    // the write.
    const int fd = ::open((dir / "lua" / "Main.lua").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x = 4", 5), 5);
    EXPECT_EQ(w.changes(), Changes{}); // still being written
    ::close(fd);
    EXPECT_EQ(w.changes(), Changes{"lua/Main.lua"});

    write("lua/.Main.lua.tmp", "x = 5");
    write("lua/ui/.hidden.lua", "h = 1");
    EXPECT_EQ(w.changes(), Changes{});
    // The rename involves no write to Main.lua, so the new name appearing must be enough to report
    // it.
    fs::rename(dir / "lua" / ".Main.lua.tmp", dir / "lua" / "Main.lua");
    EXPECT_EQ(w.changes(), Changes{"lua/Main.lua"});
}

TEST_F(SourceWatcherTest, FoldersMadeLaterAreWatchedAndWhatTheyHoldCounts) {
    SourceWatcher w(dir.string());
    fs::create_directories(dir / "bundles" / "ui");
    // The empty folder is no change in itself. Asking here, before the write, covers a file added
    // to a folder that the watcher has already had a chance to see.
    EXPECT_EQ(w.changes(), Changes{});
    write("bundles/ui/title.txt", "t");
    EXPECT_EQ(w.changes(), Changes{"bundles/ui/title.txt"});

    // A folder moved in whole, with files already inside.
    const fs::path outside = dir.string() + "_outside";
    // The folder is built beside the watched one, on the same file system, because a rename cannot
    // cross to another.
    fs::create_directories(outside / "more");
    std::ofstream(outside / "more" / "a.lua") << "a = 1";
    fs::rename(outside / "more", dir / "lua" / "more");
    fs::remove_all(outside);
    // Nothing was written to a.lua after it arrived, so the watcher has to look inside a folder
    // that is moved in.
    EXPECT_EQ(w.changes(), Changes{"lua/more/a.lua"});
    write("lua/more/b.lua", "b = 1");
    EXPECT_EQ(w.changes(), Changes{"lua/more/b.lua"});
}
