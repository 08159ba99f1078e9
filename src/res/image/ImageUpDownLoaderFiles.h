#pragma once
// The image cache's file side: reading a cached picture by its file address ("file:///" + absolute path), held
// to the same limits as a downloaded one, and the delete pass that keeps only the files of pictures in memory.
// Everything here touches only the file system and the decoder, so the delete pass may run on any thread.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace hearth::engine {
class Texture;
}

namespace hearth::res {

class ImageUpDownLoaderFiles {
public:
    // What a file address starts with; the absolute path follows with its own leading slash.
    static constexpr const char* kFilePrefix = "file:///";

    // The path a file address names: "file:////a/b" gives "/a/b". Any other text is taken as a path.
    static std::string pathOf(std::string_view address);
    // The picture in the file at `address`, decoded; null with the reason in `error` when the file is missing
    // or unreadable, larger than the transport's picture cap (http_max_image_bytes), declares more than
    // HttpTransport::kMaxPictureSide pixels on a side, or is no picture.
    static std::shared_ptr<engine::Texture> load(std::string_view address, std::string* error);

    // Util::GetHash of every key.
    static std::unordered_set<std::string> hashesOf(const std::vector<std::string>& keys);
    // Deletes every file under `folder`, subfolders included, whose name is not in `keep`; folders stay.
    // Nothing when the folder does not exist. Raises core::Error with the file system's reason on failure.
    static void deleteAllBut(const std::string& folder, const std::unordered_set<std::string>& keep);
};

} // namespace hearth::res
