// The `hearth` program loads the SDL family, libcurl, libssl, PCRE2, SQLite, ICU and pugixml only when a run
// first needs them: a headless boot that neither draws, fetches, opens a TLS connection, filters text, reads a
// preference, folds case nor reads an XML key never loads them (the loader's own record of every file it
// opens shows it), and the program itself names none of them as needed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> chunk;
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), p)) out.append(chunk.data(), n);
    pclose(p);
    return out;
}

const std::string hearth = std::string(HEARTH_BINARY_DIR) + "/src/app/hearth";

} // namespace

#if defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
TEST(LazyImports, TheProgramNeedsNeitherTheSdlFamilyNorCurl) {
    const std::string needed = run("readelf -d '" + hearth + "' 2>&1");
    ASSERT_NE(needed.find("libluajit"), std::string::npos) << needed; // the listing is there
    for (const char* lib : {"libSDL2", "libcurl", "libssl", "libpcre2", "libsqlite3", "libicuuc", "libpugixml"})
        EXPECT_EQ(needed.find(lib), std::string::npos) << lib << "\n" << needed;
}

TEST(LazyImports, AHeadlessBootLoadsNeither) {
    const fs::path root = fs::temp_directory_path() / ("hearth-lazy-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "lua");
    std::ofstream(root / "game.json") << R"({"name": "lazy", "version": "1"})";
    std::ofstream(root / "lua" / "Main.lua") << "Util.Log('booted') Engine.Application.Quit(0)";
    const std::string log = run("LD_DEBUG=files '" + hearth + "' run '" + root.string() + "' --headless --frames 2 --data-dir '" +
                                (root / "data").string() + "' 2>&1");
    fs::remove_all(root);
    ASSERT_NE(log.find("booted"), std::string::npos) << log;
    ASSERT_NE(log.find("file=libluajit"), std::string::npos) << log; // the loader's record is there
    for (const char* lib : {"file=libSDL2", "file=libcurl", "file=libssl", "file=libpcre2", "file=libsqlite3",
                            "file=libicuuc", "file=libpugixml"})
        EXPECT_EQ(log.find(lib), std::string::npos) << lib;
}
#endif
