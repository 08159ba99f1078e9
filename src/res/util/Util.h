#pragma once
// The utility service: a static class whose members scripts reach under the same names. Its core (identity,
// the two bundle roots, data paths, platform facts, the script-loader forwards and the log functions) is set
// up at boot; the rest are file, hash, number, random, time, network and scene-tree helpers.
//
// Members that the download threads also call (HasFile, CreateDirectory, RemoveFile, RenameFile, Log,
// LogError) touch only the file system and the engine log and are safe from any thread.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"
#include "core/Weak.h"
#include "engine/object/Routine.h"

#include "engine/scene/SceneObject.h"

namespace hearth::engine {
class Canvas;
class Font;
} // namespace hearth::engine

namespace hearth::res {

class Util {
public:
    // ---- core: identity, paths, platform, loader forwards, log ----
    static inline bool hasLog = true;
    static inline std::string logPath;
    static inline std::string localBundlesPath;
    static inline std::string bundlesPath;
    static inline std::string _uid;

    static void Init();
    // The device id, worked out on first use (it costs a digest, and with it the crypto library's set-up).
    static const std::string& Uid();
    static std::string BundlesPath(const std::string& bundleName);
    static void AddSearchBundle(const std::string& bundleName);
    static void ReloadLua();
    static std::string GetPlatform();
    static int GetPlatformNumber();
    static std::string GetPackageName();
    static std::string GetChannelId();
    static void SetChannelId(const std::string& channelid);

    static void Log(const std::string& str);
    static void LogWarn(const std::string& str);
    static void LogError(const std::string& str);
    // The line the three log functions write: n, a tab, the tag and the message (n = ticks/10 mod 100000).
    static std::string FormatLogLine(std::uint32_t tickMilliseconds, const char* tag, const std::string& str);

    // ---- fields of the operations ----
    static const char CHAR_ARRAY[62];
    static inline std::string userId;
    static inline std::uint32_t randseed = 0;
    // The clock of the log lines' tick column; null: the steady clock. A recorded or replayed session puts
    // the game's own clock here, so that a replay writes the same lines.
    static inline std::uint32_t (*logTick)() = nullptr;

    // ---- files and folders ----
    static bool HasFile(const std::string& path);
    static std::string ReadFile(const std::string& path);
    static void WriteFile(const std::string& path, const std::string& content);
    static std::optional<core::Bytes> ReadBytes(const std::string& path);
    static void WriteBytes(const std::string& path, const core::Bytes& content);
    static void CreateDirectory(const std::string& path);
    static void DeleteDirectory(const std::string& path);
    static void ClearDirectory(const std::string& path);
    static void RemoveFile(const std::string& path);
    static void RenameFile(const std::string& path, const std::string& newpath);
    static void CopyFolder(const std::string& srcPath, const std::string& tarPath, const std::string& searchPattern);
    static void CopyFile(const std::string& srcPath, const std::string& tarPath, const std::string& searchPattern);

    // ---- hashes and encodings ----
    static std::string Md5(const std::string& input);
    static std::string md5(const std::string& source);
    static std::string md5file(const std::string& file);
    static std::string GetHash(const std::string& input);
    static std::string Base64(const std::string& input);
    static std::string FromBase64(const std::string& input);
    static core::Bytes FromBase64String(const std::string& text);

    // ---- numbers, random values, time ----
    static std::int32_t Int(const core::Value& o);
    static std::int64_t Long(const core::Value& o);
    static float Float(const core::Value& o);
    static int Random(int min, int max);
    static float RandomF(float min, float max);
    static std::string RandomString(int len);
    static std::uint32_t Curl_rand();
    static void SetRandSeed(std::uint32_t seed) { randseed = seed; }
    static std::uint32_t GetRandSeed() { return randseed; }
    static int Rand(int min, int max);
    static double RandF(double min, double max);
    static std::vector<int> GetRandomSequence(int max, int total);
    static std::int64_t GetTime();
    static int DateTimeCompare(const std::string& t1, const std::string& t2);

    // ---- network ----
    static bool NetAvailable();
    static bool IsWifi();
    static std::string GetIP();
    static std::string GetLocalIp();

    // ---- scripts and forwards ----
    static std::optional<core::Values> CallMethod(const std::string& module, const std::string& func, const core::Values& args);
    static std::map<std::string, std::string> GetDictionary(const std::string& key, const std::string& value);

    // ---- the scene tree ----
    static engine::EngineObject* Instantiate(engine::EngineObject* original, engine::Transform* parent);
    // Destroys every child object of `go`, from the last child to the first.
    static void ClearChild(engine::Transform* go);
    // The descendant at the slash-separated path under `go` (a scene object or a transform), or none.
    static engine::SceneObject* Child(const core::Value& go, const std::string& subnode);
    // The same lookup under `go`'s parent.
    static engine::SceneObject* Peer(const core::Value& go, const std::string& subnode);
    // The T component of the descendant at `subnode` (host code; not a script member).
    template <class T> static T* Get(const core::Value& go, const std::string& subnode) {
        engine::SceneObject* child = Child(go, subnode);
        return child ? child->template GetComponent<T>() : nullptr;
    }
    // Destroys every T on the object, adds a new one and returns it (host code; not a script member).
    template <class T> static T* Add(const core::Value& go) {
        engine::SceneObject* object = sceneObjectOf(go);
        if (!object) return nullptr;
        for (T* old : object->template GetComponents<T>()) destroyNow(old);
        return object->template AddComponent<T>();
    }
    // Ignores (or again reports) collisions between the 2-D colliders of the two objects.
    static void IgnoreCollision(engine::Transform* a, engine::Transform* b, std::optional<bool> ignore);
    // A full collection of the script state, then the release of every asset nothing references any more.
    static void ClearMemory();

    // ---- the screen and text ----
    // The root canvas of ScreenToUIPoint: the canvas of the scene object "UIRoot", found on first use (and
    // again once it is gone); scripts may set it.
    static core::Weak<engine::Canvas> canvas;
    // Starts CaptureScreenCo on the script host. The callback receives the picture; without one the picture
    // is still taken and written, and the call raises.
    static void CaptureScreen(core::CallableRef callback);
    // At the end of the frame, after rendering (the frame is drawn for the capture when no window drew it):
    // the screen as an RGB texture, written as PNG to the data directory's "/ScreenShot.png" (replacing an
    // earlier one), then callback(texture).
    static engine::Routine CaptureScreenCo(core::CallableRef callback);
    static constexpr const char* kScreenShotFile = "/ScreenShot.png";
    // A screen position (pixels from the bottom left) in the root canvas's rectangle, seen through the
    // canvas's camera (none for an overlay); throws core::Error when there is no root canvas.
    static core::Vector2 ScreenToUIPoint(core::Vector2 pos);
    // The sum of the horizontal advances of the characters of `str` in `font` at `fontsize` pixels, normal
    // style; throws core::Error without a font or for one that cannot open.
    static float GetTextWidth(engine::Font* font, const std::string& str, int fontsize);

    // ---- forwards to the network and data services ----
    // Defined (and registered for scripts onto this class) by the net library, which sits above this one and
    // owns the encrypted file store (net/data/XXTeaFile.cpp) and the text filter (net/data/FilterHelper.cpp).
    static std::string LoadFileByXXTea(const std::string& path);
    static void SaveFileByXXTea(const std::string& path, const std::string& content);
    static bool IsStFilter(const std::optional<std::string>& input); // nothing: false
    // The phone clipboard, through the host application bridge (defined by the platform library, above this
    // one); GetClipboardContent gives the empty text when the host gives nothing.
    static bool SetClipboardContent(const std::string& content);
    static std::string GetClipboardContent();

    // ---- helpers the operations share with the services above (not script members) ----
    // Bytes as hexadecimal digits, two a byte.
    static std::string ToHex(const unsigned char* bytes, std::size_t length, bool upper);
    static engine::SceneObject* sceneObjectOf(const core::Value& go);
    static void destroyNow(engine::Component* component);
    // The file system's wildcard test of a file name: "*" any run of characters, "?" exactly one.
    static bool WildcardMatch(const std::string& pattern, const std::string& name);
    // Decimal texts as the conversions read them (surrounding white space allowed); core::Error naming `what`
    // when the text is not a number or does not fit.
    static std::int32_t ParseInt(const std::string& text, const char* what);
    static float ParseFloat(const std::string& text, const char* what);
    // The nearest 32-bit integer, ties to even; core::Error naming `what` when out of range.
    static std::int32_t RoundToInt(double d, const char* what);
    // Bytes read as UTF-8 text: valid input unchanged, each byte that starts no valid character as U+FFFD.
    static std::string ToValidUtf8(std::string_view bytes);
};

} // namespace hearth::res
