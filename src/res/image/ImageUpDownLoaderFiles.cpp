/*
 * Turns cached picture files into textures and clears out those no longer wanted. Loading maps the
 * address to a path, then checks file size and declared dimensions before decoding, and reports
 * failure through a null result and an optional text. Clearing takes a set of hashed keys and
 * deletes files whose names are not in it, raising core::Error when the file system fails. No
 * state is kept between calls.
 */
#include "res/image/ImageUpDownLoaderFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Error.h"
#include "engine/asset/Texture.h"
#include "res/http/HttpTransport.h"
#include "res/util/Util.h"

namespace hearth::res {

namespace fs = std::filesystem;

std::string ImageUpDownLoaderFiles::pathOf(std::string_view address) {
    const std::string_view prefix(kFilePrefix);
    if (address.substr(0, prefix.size()) == prefix) {
        // "file:///" + "/abs/path": the prefix's third slash is the empty host's end, the path keeps its own.
        std::string_view rest = address.substr(prefix.size());
        return rest.empty() || rest.front() == '/' ? std::string(rest) : "/" + std::string(rest);
    }
    return std::string(address);
}

std::shared_ptr<engine::Texture> ImageUpDownLoaderFiles::load(std::string_view address, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<engine::Texture> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    const std::string path = pathOf(address);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return fail("no file " + path);
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return fail("cannot read " + path + ": " + ec.message());
    const std::size_t cap = HttpTransport::settings().maxImageBytes;
    // Checked before reading, so an oversized file never fills memory; a file of exactly the cap
    // passes.
    if (size > cap)
        return fail("the file " + path + " holds " + std::to_string(size) + " bytes, more than the picture cap of " +
                    std::to_string(cap));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed and ends here.
    if (!in.good() && !in.eof()) return fail("cannot read " + path);
    // A small file can declare huge dimensions, so this must precede decode; when no size can be
    // read, decode decides.
    if (auto declared = HttpTransport::pictureSize(bytes);
        declared && (declared->width > HttpTransport::kMaxPictureSide || declared->height > HttpTransport::kMaxPictureSide))
        return fail("the picture declares " + std::to_string(declared->width) + "x" + std::to_string(declared->height) +
                    " pixels, more than " + std::to_string(HttpTransport::kMaxPictureSide) + " on a side");
    std::string why;
    auto texture = engine::Texture::decode(bytes, &why);
    if (!texture) return fail("the file " + path + " is no picture (" + why + ")");
    return texture;
}

std::unordered_set<std::string> ImageUpDownLoaderFiles::hashesOf(const std::vector<std::string>& keys) {
    std::unordered_set<std::string> hashes;
    for (const std::string& key : keys) hashes.insert(Util::GetHash(key));
    return hashes;
}

void ImageUpDownLoaderFiles::deleteAllBut(const std::string& folder, const std::unordered_set<std::string>& keep) {
    try {
        if (!fs::is_directory(folder)) return;
        // Collected first: removing entries while the directory is being walked may skip some.
        std::vector<fs::path> doomed;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_directory()) continue;
            // Only the last path component counts, so a kept name also survives in subfolders; an
            // empty set dooms every file, while folders stay.
            if (!keep.contains(entry.path().filename().string())) doomed.push_back(entry.path());
        }
        // The first removal that fails ends the pass, leaving earlier files deleted and later ones
        // in place.
        for (const fs::path& file : doomed) fs::remove(file);
    } catch (const fs::filesystem_error& e) {
        throw core::Error("cannot clear " + folder + ": " + e.what());
    }
}

} // namespace hearth::res
