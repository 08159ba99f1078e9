/*
 * The constructor makes the folder and the destructor deletes it, so a test's files last as long
 * as its TempFolder object; the static write and read take full paths, which operator/ builds.
 */
#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything in it afterwards.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace hearth::testing {

class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable string
        // that ends in them.
        std::string pattern = (std::filesystem::temp_directory_path() / "hearth-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    static void write(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The unnamed stream is closed at the end of this statement, so the bytes are written out
        // before the caller goes on.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
};

} // namespace hearth::testing
