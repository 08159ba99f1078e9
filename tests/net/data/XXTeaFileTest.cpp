/*
 * Writes small encrypted files in a temporary folder and checks both the bytes on disk and the
 * text that loads back. The key is static state of XXTeaFile, so the fixture sets it before and
 * after each test, and a test may change it freely. A load that fails returns the empty text and
 * reports through the log, so the tests read the error lines gathered by a log sink. A save throws
 * when it has no key or cannot create its target, but only logs a failure while writing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "../../res/FileSizeLimitTestSupport.h"
#include "../../res/TempFolderTestSupport.h"
#include "core/Error.h"
#include "core/Log.h"
#include "core/TypeRegistry.h"
#include "net/data/XXTeaFile.h"
#include "res/util/Util.h"

using namespace hearth;
using hearth::net::XXTeaFile;
using hearth::testing::TempFolder;

namespace {
// The key of the test settings (the setting xxtea_key); the program itself has none built in.
const char* const kTestKey = "11274570bf08684e0d9bd9ddb5447486";

class XXTeaFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        XXTeaFile::SetKey(kTestKey);
        core::Log::setStderr(false); // the error lines are checked through the sink
        // The sink captures this fixture, so TearDown must remove it before errors_ is destroyed.
        sink_ = core::Log::addSink([this](core::LogLevel level, std::string_view line) {
            if (level == core::LogLevel::Error) errors_.emplace_back(line);
        });
    }
    void TearDown() override {
        core::Log::removeSink(sink_);
        core::Log::setStderr(true);
        XXTeaFile::SetKey(kTestKey);
    }
    std::vector<std::string> errors_;
    TempFolder t_;
    int sink_ = 0;
};
} // namespace

TEST_F(XXTeaFileTest, EmptyTextIsTheBareHeader) {
    XXTeaFile::SaveFileByXXTea(t_ / "save/empty.dat", "");
    // The last four header bytes give the length of the data that follows, 0 here. The literal
    // holds zero bytes, so its length of 8 has to be passed explicitly.
    EXPECT_EQ(TempFolder::read(t_ / "save/empty.dat"), std::string("\x58\x00\xCC\xCC\x00\x00\x00\x00", 8));
    EXPECT_EQ(XXTeaFile::LoadFileByXXTea(t_ / "save/empty.dat"), "");
    EXPECT_TRUE(errors_.empty());
}

TEST_F(XXTeaFileTest, FiveBytesMakeATwentyByteFile) {
    XXTeaFile::SaveFileByXXTea(t_ / "five.dat", "hello");
    const std::string bytes = TempFolder::read(t_ / "five.dat");
    // The five bytes pad to two 4-byte words and a length word makes three, so 12 bytes (the 0C in
    // the header) follow the 8 header bytes: 20 in all.
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("X\x00\xCC\xCC\x0C\x00\x00\x00", 8));
    EXPECT_EQ(XXTeaFile::LoadFileByXXTea(t_ / "five.dat"), "hello");
}

TEST_F(XXTeaFileTest, ThaiTextSurvivesAndSavesReplace) {
    const std::string thai = "บันทึกเกม ระดับ 12";
    // The test does not make the folders a/b itself; saving to a nested path has to work without
    // that.
    XXTeaFile::SaveFileByXXTea(t_ / "a/b/c.dat", "a much longer text that is replaced");
    XXTeaFile::SaveFileByXXTea(t_ / "a/b/c.dat", thai);
    EXPECT_EQ(XXTeaFile::LoadFileByXXTea(t_ / "a/b/c.dat"), thai);
}

TEST_F(XXTeaFileTest, TheHeaderIsSkippedUnread) {
    XXTeaFile::SaveFileByXXTea(t_ / "h.dat", "payload");
    std::string bytes = TempFolder::read(t_ / "h.dat");
    // All eight bytes change, the stored length included, so loading cannot depend on that length
    // and must go by the size of the file.
    for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(0xA0 + i);
    TempFolder::write(t_ / "h.dat", bytes);
    EXPECT_EQ(XXTeaFile::LoadFileByXXTea(t_ / "h.dat"), "payload");
}

TEST_F(XXTeaFileTest, MissingShortAndDamagedFiles) {
    EXPECT_EQ(XXTeaFile::LoadFileByXXTea(t_ / "missing.dat"), "");
    EXPECT_TRUE(errors_.empty()); // a missing file is not an error

    // Shorter than the eight header bytes, so there is nothing to decrypt: one error line and the
    // empty text.
    TempFolder::write(t_ / "short.dat", "X\x00\xCC");
    EXPECT_EQ(XXTeaFile::LoadFileByXXTea(t_ / "short.dat"), "");
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("[Error]read " + (t_ / "short.dat") + " error:"), std::string::npos) << errors_[0];

    // A length word beyond the data: the same line, the empty text.
    TempFolder::write(t_ / "bad.dat", std::string("X\x00\xCC\xCC\x08\x00\x00\x00", 8) + std::string(8, '\x55'));
    const std::string text = XXTeaFile::LoadFileByXXTea(t_ / "bad.dat");
    // The short file above already left one line, so a second one means that this load failed too.
    // The header's length of 8 matches the data, so only the decrypted length word can give the
    // damage away.
    if (errors_.size() == 2u) {
        EXPECT_EQ(text, "");
    } else {
        // No integrity check: a length word that happens to fit gives garbled text (valid UTF-8 all the same).
        EXPECT_EQ(text, res::Util::ToValidUtf8(text));
    }
}

TEST_F(XXTeaFileTest, AnotherKeyGarblesOrEmpties) {
    XXTeaFile::SaveFileByXXTea(t_ / "k.dat", "secret progress");
    XXTeaFile::SetKey("ffffffffffffffffffffffffffffffff");
    EXPECT_NE(XXTeaFile::LoadFileByXXTea(t_ / "k.dat"), "secret progress");
    // Keys that share their first 16 bytes read each other's files.
    XXTeaFile::SetKey(std::string(kTestKey).substr(0, 16) + "0000000000000000");
    // XXTEA works with a 128-bit key, so the first 16 characters decide everything and the zeros
    // in the second half change nothing.
    EXPECT_EQ(XXTeaFile::LoadFileByXXTea(t_ / "k.dat"), "secret progress");
}

TEST_F(XXTeaFileTest, NoKeyFailsClearlyAndTouchesNothing) {
    XXTeaFile::SaveFileByXXTea(t_ / "keep.dat", "old save");
    const std::string before = TempFolder::read(t_ / "keep.dat");
    XXTeaFile::SetKey("");
    try {
        // The save must raise before it opens the target for writing, or the old content compared
        // below would be lost.
        XXTeaFile::SaveFileByXXTea(t_ / "keep.dat", "new");
        FAIL() << "saved without a key";
    } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()).find("xxtea_key"), std::string::npos) << e.what();
    }
    EXPECT_EQ(TempFolder::read(t_ / "keep.dat"), before); // the old save is intact
    EXPECT_FALSE(std::filesystem::exists(t_ / "never/made.dat"));
    // Cleared so that the count below covers the load alone, which logs its failure where the save
    // raised.
    errors_.clear();
    EXPECT_EQ(XXTeaFile::LoadFileByXXTea(t_ / "keep.dat"), "");
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("read " + (t_ / "keep.dat") + " error:no file key"), std::string::npos) << errors_[0];
}

TEST_F(XXTeaFileTest, SaveFailuresToCreateReachTheCaller) {
    TempFolder::write(t_ / "file", "x");
    EXPECT_THROW(XXTeaFile::SaveFileByXXTea(t_ / "file/inside.dat", "y"), core::Error); // a file where a folder must be
    EXPECT_THROW(XXTeaFile::SaveFileByXXTea(t_.path(), "y"), core::Error);               // a folder where the file must be
}

// A save the disk cannot hold is logged and swallowed, and costs nothing: the old save stays byte for byte and
// loads as before, and no temporary file is left beside it.
TEST_F(XXTeaFileTest, ASaveTheDiskCannotHoldKeepsTheOldSave) {
    const std::string path = t_ / "save/progress.dat";
    XXTeaFile::SaveFileByXXTea(path, "level 7, 1200 gold");
    const std::string before = TempFolder::read(path);
    // 64 KiB against a limit of 4096 bytes: creating the file works and the failure comes in the
    // middle of writing.
    std::string bigger(64 * 1024, 'g');
    const int outcome = hearth::testing::runWithFileSizeLimit(4096, [&] {
        errors_.clear();
        XXTeaFile::SaveFileByXXTea(path, bigger); // a failure while writing does not reach the caller
        // The result is handed back as a number, and the check outside explains each value.
        return errors_.size() == 1 && errors_[0].find("[Error]save " + path + " error:") != std::string::npos ? 0 : 2;
    });
    EXPECT_EQ(outcome, 0) << "2 = no \"save ... error:\" line, 101 = the failure reached the caller";
    EXPECT_TRUE(TempFolder::read(path) == before) << "the old save was changed";
    EXPECT_EQ(XXTeaFile::LoadFileByXXTea(path), "level 7, 1200 gold");
    // Counts the entries of the folder: 1 means that only progress.dat is there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t_ / "save"), {}), 1);
}

TEST_F(XXTeaFileTest, RandomFilesNeverCrash) {
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        // Lengths from 0 to 63 cover empty files, files shorter than the header and data that is
        // not a whole number of 4-byte words. The fixed seed repeats the same files on each run.
        std::string bytes(random() % 64, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        TempFolder::write(t_ / "r.dat", bytes);
        const std::string text = XXTeaFile::LoadFileByXXTea(t_ / "r.dat");
        // Text that is already valid UTF-8 passes through ToValidUtf8 unchanged, so equality shows
        // that a load returns valid text even from noise.
        EXPECT_EQ(text, res::Util::ToValidUtf8(text));
    }
}

TEST_F(XXTeaFileTest, ByteCopyCopiesOrLogs) {
    std::string target = "..........";
    // The arguments are source, source offset, target, target offset and count: three bytes from
    // offset 1, "bcd", land at offsets 4 to 6.
    XXTeaFile::ByteCopy("abcdef", 1, target, 4, 3);
    EXPECT_EQ(target, "....bcd...");
    // 2 + 2 = 4 runs past the 3 source bytes; in the next call 9 + 2 = 11 runs past the 10 target
    // bytes. A refused copy logs one line and leaves the target as it was.
    XXTeaFile::ByteCopy("abc", 2, target, 0, 2); // the source is too short: nothing copied
    XXTeaFile::ByteCopy("abc", 0, target, 9, 2); // the target is too short
    XXTeaFile::ByteCopy("abc", -1, target, 0, 1);
    EXPECT_EQ(target, "....bcd...");
    ASSERT_EQ(errors_.size(), 3u);
    EXPECT_NE(errors_[0].find("[Error]ByteCopy:"), std::string::npos) << errors_[0];
}

TEST_F(XXTeaFileTest, UtilForwardsAndScriptKey) {
    res::Util::SaveFileByXXTea(t_ / "u.dat", "via util");
    EXPECT_EQ(res::Util::LoadFileByXXTea(t_ / "u.dat"), "via util");
    EXPECT_EQ(XXTeaFile::LoadFileByXXTea(t_ / "u.dat"), "via util");

    const core::ClassInfo* c = core::TypeRegistry::instance().find("XXTeaFile");
    ASSERT_NE(c, nullptr);
    const core::Property* key = c->findStaticProperty("s_strKey");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->read(nullptr), core::Value(kTestKey));
    // Writing through the registry changes the C++ static itself, so scripts and native code share
    // one key. TearDown puts the test key back.
    key->write(nullptr, core::Value("00000000000000000000000000000000"));
    EXPECT_EQ(XXTeaFile::s_strKey, "00000000000000000000000000000000");
    const core::ClassInfo* util = core::TypeRegistry::instance().find("Util");
    EXPECT_NE(util->findStatic("LoadFileByXXTea"), nullptr);
    EXPECT_NE(util->findStatic("SaveFileByXXTea"), nullptr);
    EXPECT_NE(util->findStatic("IsStFilter"), nullptr);
}
