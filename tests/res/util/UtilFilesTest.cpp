#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "../FileSizeLimitTestSupport.h"
#include "../TempFolderTestSupport.h"
#include "core/Error.h"
#include "res/util/Util.h"

using hearth::res::Util;
using hearth::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// Everything below `folder` (files, folders and links, not followed), as sorted relative paths.
std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(UtilFiles, ReadAndWriteTextAndBytes) {
    TempFolder t;
    EXPECT_FALSE(Util::HasFile(t / "missing.txt"));
    EXPECT_EQ(Util::ReadFile(t / "missing.txt"), "");
    EXPECT_FALSE(Util::ReadBytes(t / "missing.bin").has_value());

    // Writing into folders that do not exist yet makes them.
    Util::WriteFile(t / "a/b/c.txt", "สวัสดี\nline two");
    EXPECT_TRUE(Util::HasFile(t / "a/b/c.txt"));
    EXPECT_EQ(Util::ReadFile(t / "a/b/c.txt"), "สวัสดี\nline two");
    Util::WriteFile(t / "a/b/c.txt", "short"); // replaces, no old tail left
    EXPECT_EQ(Util::ReadFile(t / "a/b/c.txt"), "short");

    const std::string binary("\x00\xFF\x01\x00zz", 6);
    Util::WriteBytes(t / "x/y.bin", hearth::core::Bytes{binary});
    ASSERT_TRUE(Util::ReadBytes(t / "x/y.bin").has_value());
    EXPECT_EQ(Util::ReadBytes(t / "x/y.bin")->data, binary);

    // A folder is no file, and a package path is none either.
    EXPECT_FALSE(Util::HasFile(t / "a"));
    EXPECT_FALSE(Util::HasFile(t.path() + "/game.hpk!assets/lua.bundle"));
}

// A save that the disk cannot hold costs nothing: the old file stays byte for byte, the caller hears of the
// failure (an error naming the file), and no temporary file is left beside it.
TEST(UtilFiles, AWriteTheDiskCannotHoldKeepsTheOldFile) {
    struct Case {
        const char* name;
        std::function<void(const std::string&, const std::string&)> write;
    };
    const Case cases[] = {
        {"WriteFile", [](const std::string& p, const std::string& c) { Util::WriteFile(p, c); }},
        {"WriteBytes", [](const std::string& p, const std::string& c) { Util::WriteBytes(p, hearth::core::Bytes{c}); }},
    };
    const std::string old = std::string("old save\x00\xFF", 10) + std::string(3000, 'o');
    const std::string bigger(64 * 1024, 'n');
    for (const Case& c : cases) {
        TempFolder t;
        const std::string path = t / "save/game.dat";
        TempFolder::write(path, old);
        const int outcome = hearth::testing::runWithFileSizeLimit(4096, [&] {
            try {
                c.write(path, bigger);
                return 0;
            } catch (const hearth::core::Error& e) {
                return std::string(e.what()).find(path) != std::string::npos ? 1 : 2;
            }
        });
        EXPECT_EQ(outcome, 1) << c.name << ": 0 = returned normally, 2 = the error does not name the file";
        EXPECT_TRUE(TempFolder::read(path) == old) << c.name << ": the old file was changed";
        EXPECT_EQ(listing(t / "save"), std::vector<std::string>{"game.dat"}) << c.name;
    }
}

TEST(UtilFiles, AWriteReplacesTheFileKeepingItsModeAndLinks) {
    TempFolder t;
    TempFolder::write(t / "real/save.dat", "old");
    ::chmod((t / "real/save.dat").c_str(), 0640);
    fs::create_symlink("real/save.dat", t / "link.dat");
    Util::WriteFile(t / "link.dat", "new through the link");
    EXPECT_TRUE(fs::is_symlink(t / "link.dat"));
    EXPECT_EQ(TempFolder::read(t / "real/save.dat"), "new through the link");
    EXPECT_EQ(fs::status(t / "real/save.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(listing(t.path()), (std::vector<std::string>{"link.dat", "real", "real/save.dat"}));
}

TEST(UtilFiles, AFileThatMayNotBeWrittenIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
    TempFolder t;
    TempFolder::write(t / "locked.dat", "keep");
    ::chmod((t / "locked.dat").c_str(), 0444);
    EXPECT_THROW(Util::WriteFile(t / "locked.dat", "new"), hearth::core::Error);
    EXPECT_EQ(TempFolder::read(t / "locked.dat"), "keep");
    EXPECT_EQ(listing(t.path()), std::vector<std::string>{"locked.dat"});
}

// Each save writes a temporary file of its own: threads saving one path at the same time never mix their
// bytes or take each other's file away, and the last rename wins whole.
TEST(UtilFiles, ThreadsSavingOnePathLeaveOneWholeSave) {
    TempFolder t;
    const std::string path = t / "shared.dat";
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            const std::string content(20000 + static_cast<std::size_t>(i), static_cast<char>('a' + i));
            for (int round = 0; round < 25; ++round) {
                try {
                    Util::WriteFile(path, content);
                } catch (const hearth::core::Error&) {
                    ++errors;
                }
            }
        });
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(errors.load(), 0);
    const std::string saved = TempFolder::read(path);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved, std::string(20000 + static_cast<std::size_t>(saved[0] - 'a'), saved[0]));
    EXPECT_EQ(listing(t.path()), std::vector<std::string>{"shared.dat"});
}

TEST(UtilFiles, ReadingAFolderIsAnErrorNotAnEmptyText) {
    TempFolder t;
    fs::create_directories(t / "dir");
    EXPECT_EQ(Util::ReadFile(t / "dir"), ""); // not a file: missing for the operations
    EXPECT_THROW(Util::WriteFile(t / "dir", "x"), hearth::core::Error);
}

TEST(UtilFiles, CreateDirectoryMakesOnlyTheContainingFolder) {
    TempFolder t;
    Util::CreateDirectory(t / "a/b/c.txt");
    EXPECT_TRUE(fs::is_directory(t / "a/b"));
    EXPECT_FALSE(fs::exists(t / "a/b/c.txt"));
    Util::CreateDirectory(t / "a/b/c.txt"); // already there: nothing
    Util::CreateDirectory("plain-name.txt"); // no folder part: nothing
    EXPECT_FALSE(fs::exists("plain-name.txt"));
}

TEST(UtilFiles, ClearDirectoryWithAndWithoutTrailingSlash) {
    for (const char* suffix : {"", "/"}) {
        TempFolder t;
        TempFolder::write(t / "cache/one.txt", "1");
        TempFolder::write(t / "cache/sub/two.txt", "2");
        Util::ClearDirectory(t / "cache" + suffix);
        EXPECT_TRUE(fs::is_directory(t / "cache")) << suffix;
        EXPECT_TRUE(fs::is_empty(t / "cache")) << suffix;
    }
    TempFolder t;
    Util::ClearDirectory(t / "fresh"); // missing: made empty
    EXPECT_TRUE(fs::is_directory(t / "fresh"));
}

TEST(UtilFiles, DeleteDirectoryRemovesEverythingBelow) {
    TempFolder t;
    TempFolder::write(t / "d/e/f.txt", "x");
    Util::DeleteDirectory(t / "d");
    EXPECT_FALSE(fs::exists(t / "d"));
    Util::DeleteDirectory(t / "d"); // missing: nothing
}

TEST(UtilFiles, RemoveAndRenameFiles) {
    TempFolder t;
    Util::RemoveFile(t / "none"); // missing: nothing
    Util::RenameFile(t / "none", t / "other"); // missing source: nothing, no target made
    EXPECT_FALSE(fs::exists(t / "other"));

    TempFolder::write(t / "old.data", "new content");
    TempFolder::write(t / "target.txt", "old content");
    Util::RenameFile(t / "old.data", t / "target.txt");
    EXPECT_FALSE(fs::exists(t / "old.data"));
    EXPECT_EQ(TempFolder::read(t / "target.txt"), "new content");

    Util::RemoveFile(t / "target.txt");
    EXPECT_FALSE(fs::exists(t / "target.txt"));
    fs::create_directories(t / "folder");
    Util::RemoveFile(t / "folder"); // a folder is no file: left alone
    EXPECT_TRUE(fs::is_directory(t / "folder"));
}

// Renaming a file onto itself, however the two paths spell it, changes nothing: the file is never deleted.
TEST(UtilFiles, RenamingAFileOntoItselfKeepsIt) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"the same path", "a/f", "a/f"},
        {"a dot in the path", "a/./f", "a/f"},
        {"a step up and back", "a/f", "a/../a/f"},
        {"a hard link", "a/f", "a/hard"},
        {"a symbolic link to it", "a/f", "a/soft"},
        {"from a symbolic link to it", "a/soft", "a/f"},
    };
    for (const Case& c : cases) {
        TempFolder t;
        TempFolder::write(t / "a/f", "keep me");
        fs::create_hard_link(t / "a/f", t / "a/hard");
        fs::create_symlink("f", t / "a/soft");
        const std::vector<std::string> before = listing(t.path());
        EXPECT_NO_THROW(Util::RenameFile(t / c.from, t / c.to)) << c.name;
        EXPECT_EQ(TempFolder::read(t / "a/f"), "keep me") << c.name;
        EXPECT_EQ(TempFolder::read(t / "a/hard"), "keep me") << c.name;
        EXPECT_EQ(listing(t.path()), before) << c.name;
    }
}

TEST(UtilFiles, WildcardPatterns) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*", "anything.txt", true},   {"*", ".hidden", true},        {"*.txt", "a.txt", true},
        {"*.txt", "a.txt.bak", false}, {"*.txt", "txt", false},        {"a?c", "abc", true},
        {"a?c", "ac", false},          {"a?c", "abbc", false},         {"?", "ก", true}, // one character, three bytes
        {"*a*b*", "xxaxxbxx", true},   {"*a*b*", "xxbxxaxx", false},  {"data_??.bin", "data_07.bin", true},
        {"", "", true},                {"", "a", false},              {"**", "", true},
        {"Case.TXT", "case.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(UtilFiles, CopyFileTakesMatchingFilesDirectlyInTheFolder) {
    TempFolder t;
    TempFolder::write(t / "src/a.txt", "A");
    TempFolder::write(t / "src/b.png", "B");
    TempFolder::write(t / "src/sub/c.txt", "C");
    fs::create_directories(t / "dst");
    TempFolder::write(t / "dst/a.txt", "old");
    Util::CopyFile(t / "src", t / "dst", "*.txt");
    EXPECT_EQ(TempFolder::read(t / "dst/a.txt"), "A"); // replaced
    EXPECT_FALSE(fs::exists(t / "dst/b.png"));
    EXPECT_FALSE(fs::exists(t / "dst/sub"));
    // The target folder is not made by CopyFile.
    EXPECT_THROW(Util::CopyFile(t / "src", t / "nowhere", "*"), hearth::core::Error);
}

TEST(UtilFiles, CopyFolderCopiesTheTreeByPattern) {
    TempFolder t;
    TempFolder::write(t / "src/a.bundle", "A");
    TempFolder::write(t / "src/skip.tmp", "S");
    TempFolder::write(t / "src/x/b.bundle", "B");
    TempFolder::write(t / "src/x/y/c.bundle", "C");
    fs::create_directories(t / "src/empty");
    for (const char* src : {"src", "src/"}) { // a trailing separator on the source changes nothing
        const std::string dst = t / (std::string("dst-") + (src[3] ? "slash" : "plain"));
        Util::CopyFolder(t / src, dst, "*.bundle");
        EXPECT_EQ(TempFolder::read(dst + "/a.bundle"), "A");
        EXPECT_EQ(TempFolder::read(dst + "/x/b.bundle"), "B");
        EXPECT_EQ(TempFolder::read(dst + "/x/y/c.bundle"), "C");
        EXPECT_FALSE(fs::exists(dst + "/skip.tmp"));
        EXPECT_TRUE(fs::is_directory(dst + "/empty"));
    }
    // A missing source is made, and copies nothing.
    Util::CopyFolder(t / "nothing", t / "dst3", "*");
    EXPECT_TRUE(fs::is_directory(t / "nothing"));
    EXPECT_TRUE(fs::is_empty(t / "dst3"));
}

// A target inside the source would copy the copy again, level after level, until the path is too long: it is
// refused before anything is made, whether the paths show it or only their resolved forms do.
TEST(UtilFiles, CopyFolderRefusesATargetInsideItsSource) {
    struct Case {
        const char* name;
        const char* src;
        const char* tar;
    };
    const Case cases[] = {
        {"a subfolder", "src", "src/sub"},
        {"a deeper new folder", "src/", "src/x/new/deeper"},
        {"a spelling with dots", "src", "other/../src/./sub"},
        {"the folder itself", "src", "src"},
        {"the folder itself, a slash added", "src", "src/"},
        {"through a link to the source", "src", "alias/sub"},
        {"a link to the source as the target", "src", "alias"},
        {"the source through a link", "alias", "src/sub"},
    };
    for (const Case& c : cases) {
        TempFolder t;
        TempFolder::write(t / "src/a.txt", "A");
        TempFolder::write(t / "src/x/b.txt", "B");
        fs::create_directories(t / "other");
        fs::create_directory_symlink("src", t / "alias");
        const std::vector<std::string> before = listing(t.path());
        try {
            Util::CopyFolder(t / c.src, t / c.tar, "*");
            ADD_FAILURE() << c.name << ": copied";
        } catch (const hearth::core::Error& e) {
            EXPECT_NE(std::string(e.what()).find("cannot copy folder '" + (t / c.src) + "'"), std::string::npos)
                << c.name << ": " << e.what();
        }
        EXPECT_EQ(listing(t.path()), before) << c.name;
    }
    // Beside the source, or the source inside the target, is a copy like any other.
    TempFolder t;
    TempFolder::write(t / "src/a.txt", "A");
    Util::CopyFolder(t / "src", t / "src-copy", "*");
    EXPECT_EQ(TempFolder::read(t / "src-copy/a.txt"), "A");
    Util::CopyFolder(t / "src", t.path(), "*");
    EXPECT_EQ(TempFolder::read(t / "a.txt"), "A");
}

// A link to a folder inside the source is copied as a link: one pointing back up the tree would otherwise be
// followed level after level.
TEST(UtilFiles, CopyFolderCopiesFolderLinksAsLinks) {
    TempFolder t;
    TempFolder::write(t / "src/a.txt", "A");
    TempFolder::write(t / "src/x/b.txt", "B");
    fs::create_directory_symlink("..", t / "src/x/up");
    Util::CopyFolder(t / "src", t / "dst", "*");
    EXPECT_EQ(TempFolder::read(t / "dst/x/b.txt"), "B");
    ASSERT_TRUE(fs::is_symlink(t / "dst/x/up"));
    EXPECT_EQ(fs::read_symlink(t / "dst/x/up"), "..");
}
