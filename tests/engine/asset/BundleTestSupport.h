#pragma once
// Scratch folders, small files and captured log lines for the bundle, package, packer and signing tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/Log.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/Package.h"
#include "engine/asset/PackerArchive.h"
#include "engine/object/Engine.h"

namespace hearth::engine::testing {

namespace fs = std::filesystem;

inline void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A bundle file with exactly these entries (name -> bytes), written by the packer's archive writer.
inline void writeBundle(const fs::path& path, const std::map<std::string, std::string>& entries) {
    PackerArchive archive;
    for (const auto& [name, bytes] : entries) archive.addBytes(name, bytes, name);
    archive.write(path.string());
}

// Each test gets its own scratch folder and leaves no open bundle, package or log sink behind.
class BundleFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        dir = fs::temp_directory_path() / ("hearth-bundles-" + std::to_string(::getpid())) / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        sink = core::Log::addSink([this](core::LogLevel level, std::string_view line) {
            if (level != core::LogLevel::Info) warnings.emplace_back(line);
        });
    }
    void TearDown() override {
        core::Log::removeSink(sink);
        Engine::instance().reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    fs::path dir;
    std::vector<std::string> warnings;
    int sink = 0;
};

} // namespace hearth::engine::testing
