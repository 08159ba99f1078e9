#pragma once
// The image cache: shows pictures that live on a web server (general images and player avatars) in raw-image
// widgets, and uploads the avatar the player picked.
//
// Each picture is fetched once, written to a cache folder in the writable data directory under the SHA-1 of its
// address (40 upper-case hexadecimal digits, no extension) and kept in memory; later requests are served from
// memory or from the file. General images are stored as PNG under imageCachePath, avatars as JPEG (quality 75)
// under headCachePath, so one address used both ways is cached twice. The memory caches are keyed by the full
// address (GetImageUrl) and live until ClearAllCache, which runs when the component is destroyed.
//
// The component sits on a scene object of the scene setup; the newest one created is `instance()`. Its three
// routines (download, local load, upload), and the wait for the delete pass whose callback it then calls, run
// on the component itself and stop when it is destroyed (a request still running is cancelled). A
// widget destroyed while its picture loads is skipped; the picture is still cached. Failures never reach
// scripts: downloads and local loads log at error level and leave the widget as it was, uploads log at
// information level; only a stored avatar is announced, through the script function "UploadImageSuccess".
//
// Pictures come through the HTTP transport's picture fetch (its size cap, and its refusal of headers that
// declare more than 8192 pixels on a side); cached files are held to the same two limits before they are
// decoded. Main thread only, except the file pass of DeleteAllFiles, which works on a copy of the caches' keys.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Callable.h"
#include "core/Object.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Routine.h"

namespace hearth::engine {
class RawImage;
class Texture;
} // namespace hearth::engine

namespace hearth::res {

class ImageUpDownLoader : public engine::Behaviour {
public:
    using TextureCache = std::map<std::string, std::shared_ptr<engine::Texture>>;

    // ---- static fields (scripts read and write them) ----

    // Where avatars are uploaded; empty until scripts set it.
    static inline std::string upload_url;
    // Put in front of image names that are not absolute web addresses; empty leaves names as they are.
    static inline std::string download_url;
    // Writable data directory + "/ImageCache/" and + "/HeadCache/", set when a component is created.
    static inline std::string imageCachePath;
    static inline std::string headCachePath;
    // The newest component created, or null (none yet, or it was destroyed).
    static ImageUpDownLoader* instance();
    static void setInstance(ImageUpDownLoader* loader);

    // ---- instance fields ----

    // Shown in an avatar widget while the avatar loads; assigned by the scene setup.
    std::shared_ptr<engine::Texture> headPlaceHolder;
    TextureCache imageTextureCache;
    TextureCache headTextureCache;

    // ---- operations ----

    // Shows the general image in the widget: from the cache file when there is one (from memory within this
    // call when it is also in memory), else downloaded. The widget keeps what it showed until then.
    void SetImageAsync(engine::RawImage* raw, const std::string& imageName, bool isNativeSize);
    // Shows the placeholder at once (sized natively when asked), then the avatar as SetImageAsync does.
    void SetHeadAsync(engine::RawImage* raw, const std::string& imageName, bool isNativeSize);
    // The three JSON escapes \u0026, \u003c, \u003e replaced by &, <, >; then download_url in front unless the
    // result starts with "http:" or "https:".
    static std::string GetImageUrl(const std::string& imageName);
    // Writes the texture under `name` in the disk cache: JPEG into headCachePath for a head, else PNG into
    // imageCachePath; replaces an existing file. Raises core::Error when encoding or writing fails.
    static void SaveImage(const engine::Texture& texture2D, const std::string& name, bool head);
    // Uploads the avatar file headCachePath + imageName (nothing but a log line when there is none).
    void UploadImage(const std::string& imageName);
    // On a worker thread, deletes every cached file (subfolders included) whose image is not in memory; then,
    // on the main thread, calls `luaFuc` (may be null) with no arguments. A failing pass logs and calls nothing.
    void DeleteAllFiles(core::CallableRef luaFuc);
    // Empties both memory caches and releases the loaded assets nothing references any more.
    void ClearAllCache();
    static void ClearCache(TextureCache& cache);
    // Deletes every file under `path` (subfolders included) whose name is not the hash of a key of `cache`;
    // nothing when the folder does not exist.
    static void ClearFile(const std::string& path, const TextureCache& cache);
    // True when some key of `cache` hashes to exactly `name`.
    static bool InCache(const std::string& name, const TextureCache& cache);

    // ---- the routines ----

    engine::Routine DownloadImageCo(core::ObjectRef raw, std::string url, bool head, bool isNativeSize);
    engine::Routine LocalLoadImageCo(core::ObjectRef raw, std::string url, bool head, bool isNativeSize);
    engine::Routine UploadImageCo(std::string cachePath, std::string imageName);

    // The file pass of DeleteAllFiles over copies of the caches' keys: deletes the files of `folder` whose
    // names are not hashes of `keys`. Safe on any thread; raises what the file system raises.
    static void clearFolderKeeping(const std::string& folder, const std::vector<std::string>& keys);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void startLoad(engine::RawImage* raw, const std::string& url, bool head, bool isNativeSize);
    engine::Routine DeleteAllFilesCo(std::vector<std::string> imageKeys, std::vector<std::string> headKeys,
                                     core::CallableRef luaFuc);
};

} // namespace hearth::res
