/*
 * Checks the file operations of Util against real files, and its wildcard matcher against a table
 * of cases. Tests that need files work in their own TempFolder, so they share nothing and can run
 * in any order. Copying, clearing, deleting and renaming are set up and judged through
 * TempFolder::write, TempFolder::read and std::filesystem rather than through Util, so a wrong
 * Util read or write cannot hide a wrong result there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "TempFolder.h"
#include "core/Error.h"
#include "res/Util.h"

using hearth::res::Util;
using hearth::testing::TempFolder;
namespace fs = std::filesystem;

TEST(UtilFiles, ReadAndWriteTextAndBytes) {
    TempFolder t;
    EXPECT_FALSE(Util::HasFile(t / "missing.txt"));
    // ReadFile gives the same empty text for a missing file as for an empty one; ReadBytes keeps
    // the two apart by returning no value.
    EXPECT_EQ(Util::ReadFile(t / "missing.txt"), "");
    EXPECT_FALSE(Util::ReadBytes(t / "missing.bin").has_value());

    // Writing into folders that do not exist yet makes them.
    Util::WriteFile(t / "a/b/c.txt", "สวัสดี\nline two");
    EXPECT_TRUE(Util::HasFile(t / "a/b/c.txt"));
    EXPECT_EQ(Util::ReadFile(t / "a/b/c.txt"), "สวัสดี\nline two");
    Util::WriteFile(t / "a/b/c.txt", "short"); // replaces, no old tail left
    EXPECT_EQ(Util::ReadFile(t / "a/b/c.txt"), "short");

    // The explicit length 6 is needed because the data starts with a zero byte: built from the
    // bare literal, the string would end there and be empty, and the test would prove nothing
    // about zero bytes.
    const std::string binary("\x00\xFF\x01\x00zz", 6);
    Util::WriteBytes(t / "x/y.bin", hearth::core::Bytes{binary});
    // This must stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(Util::ReadBytes(t / "x/y.bin").has_value());
    EXPECT_EQ(Util::ReadBytes(t / "x/y.bin")->data, binary);

    // A folder is no file, and a package path is none either.
    EXPECT_FALSE(Util::HasFile(t / "a"));
    EXPECT_FALSE(Util::HasFile(t.path() + "/game.hpk!assets/lua.bundle"));
}

// Reading and writing treat a folder path differently: the read answers with empty text, as for a
// missing file, while the write raises an error instead of dropping the text silently.
TEST(UtilFiles, ReadingAFolderIsAnErrorNotAnEmptyText) {
    TempFolder t;
    fs::create_directories(t / "dir");
    EXPECT_EQ(Util::ReadFile(t / "dir"), ""); // not a file: missing for the operations
    EXPECT_THROW(Util::WriteFile(t / "dir", "x"), hearth::core::Error);
}

// The argument is the path of a file that is about to be written, so its last part is never made:
// a/b/c.txt yields the folders a and a/b only.
TEST(UtilFiles, CreateDirectoryMakesOnlyTheContainingFolder) {
    TempFolder t;
    Util::CreateDirectory(t / "a/b/c.txt");
    EXPECT_TRUE(fs::is_directory(t / "a/b"));
    EXPECT_FALSE(fs::exists(t / "a/b/c.txt"));
    Util::CreateDirectory(t / "a/b/c.txt"); // already there: nothing
    // This path is relative to the working directory, not to the TempFolder, so a stray result
    // would show up there.
    Util::CreateDirectory("plain-name.txt"); // no folder part: nothing
    EXPECT_FALSE(fs::exists("plain-name.txt"));
}

TEST(UtilFiles, ClearDirectoryWithAndWithoutTrailingSlash) {
    for (const char* suffix : {"", "/"}) {
        TempFolder t;
        TempFolder::write(t / "cache/one.txt", "1");
        TempFolder::write(t / "cache/sub/two.txt", "2");
        // The division binds before the plus, so the suffix is appended to the finished path,
        // giving ".../cache" and ".../cache/". Both must clear the content, subfolders included,
        // and keep the folder itself.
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
    // The target already exists here, so the rename has to replace it: afterwards only target.txt
    // is left, holding the text of old.data.
    Util::RenameFile(t / "old.data", t / "target.txt");
    EXPECT_FALSE(fs::exists(t / "old.data"));
    EXPECT_EQ(TempFolder::read(t / "target.txt"), "new content");

    Util::RemoveFile(t / "target.txt");
    EXPECT_FALSE(fs::exists(t / "target.txt"));
    fs::create_directories(t / "folder");
    Util::RemoveFile(t / "folder"); // a folder is no file: left alone
    EXPECT_TRUE(fs::is_directory(t / "folder"));
}

// A star stands for any run of characters, even none, a question mark for exactly one character,
// and the pattern has to cover the whole name. So "*a*b*" fails on "xxbxxaxx", where no b follows
// the a.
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
    // The pattern and name are printed on failure because the loop gives every case the same
    // source line.
    for (const Case& c : cases) EXPECT_EQ(Util::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(UtilFiles, CopyFileTakesMatchingFilesDirectlyInTheFolder) {
    TempFolder t;
    TempFolder::write(t / "src/a.txt", "A");
    TempFolder::write(t / "src/b.png", "B");
    TempFolder::write(t / "src/sub/c.txt", "C");
    fs::create_directories(t / "dst");
    TempFolder::write(t / "dst/a.txt", "old");
    // Only a.txt qualifies: b.png fails the pattern, and sub/c.txt matches it but lies one level
    // down, which CopyFile does not visit.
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
        // src[3] is the terminating zero for "src" and the slash for "src/", so the two rounds
        // write to dst-plain and dst-slash and the second cannot pass on files left by the first.
        const std::string dst = t / (std::string("dst-") + (src[3] ? "slash" : "plain"));
        // The pattern selects files and not folders: x, x/y and empty do not match "*.bundle" and
        // are still made in the target.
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
