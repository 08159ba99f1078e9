#pragma once
// Facts about the running application and the machine it runs on, as scripts and the utility service read
// them: where the package and the writable data live, the platform name, a stable device id, whether the
// network is reachable (and the interfaces and host name behind that answer), and the run options that
// scripts may change (run in background, target frame rate). Quit() asks the app to end the frame loop.
//
// The app fills in the paths at start (package path, --data-dir or the game name); everything else is
// computed on first use. Main thread, except the read-only network facts, which any thread may call.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hearth::engine {

enum class Reachability : int {
    NotReachable = 0,
    ReachableViaCarrier = 1,   // a mobile-data link (wwan, ppp, rmnet ...)
    ReachableViaLocalArea = 2, // cable or Wi-Fi
};

struct NetworkInterface {
    std::string name;
    bool up = false;
    bool loopback = false;
    std::vector<std::string> ipv4; // dotted decimal, in the order the system lists them
    std::vector<std::string> ipv6; // text form, with "%scope" for link-local addresses
};

class Application {
public:
    static constexpr const char* kPlatform = "LinuxPlayer";

    // The application package (a folder or a .hpk zip). dataPath is the package's data path, the root that
    // bundle paths are built on ("<dataPath>!assets/NAME"); it is the package path unless set apart.
    static const std::string& packagePath() { return packagePath_; }
    static void setPackagePath(std::string path) { packagePath_ = std::move(path); }
    static const std::string& dataPath() { return dataPath_.empty() ? packagePath_ : dataPath_; }
    static void setDataPath(std::string path) { dataPath_ = std::move(path); }

    // The game's name, used for the default data directory.
    static const std::string& gameName() { return gameName_; }
    static void setGameName(std::string name);
    // Why `name` cannot be a game's name, or nullopt when it can. The name is the game's folder under the data
    // root, so it may not be blank, "." or "..", hold '/', '\\' or control characters, or start or end with
    // a blank (two such names would share one folder). The reason completes "it cannot ...": "be blank".
    static std::optional<std::string> gameNameProblem(std::string_view name);
    // --data-dir; an empty path goes back to the default.
    static void setDataDirectory(std::string path);
    // The writable data directory: --data-dir, else $XDG_DATA_HOME/hearth/<game name>, else
    // ~/.local/share/hearth/<game name>. Created on first use; throws core::Error naming the folder when it
    // cannot be created.
    static std::string persistentDataPath();
    // The same folder without creating it.
    static std::filesystem::path persistentDataFolder();

    static const char* platform() { return kPlatform; }

    // Stable per machine: a hash of the machine id (/etc/machine-id, /var/lib/dbus/machine-id); on a machine
    // without one, a random id stored once in the data directory. 40 lower-case hexadecimal digits.
    static const std::string& deviceUniqueIdentifier();
    // The computation behind it, with the machine-id files to try and the data folder for the fallback.
    static std::string computeDeviceId(const std::vector<std::filesystem::path>& machineIdFiles,
                                       const std::filesystem::path& dataFolder);

    // From the machine's interfaces, unless overridden (tests, and games that want to try their offline path).
    static Reachability internetReachability();
    static void setReachabilityOverride(std::optional<Reachability> value) { reachabilityOverride_ = value; }
    // The rule: an interface that is up, not loopback and has an address makes the network reachable, through
    // the carrier when its name is one of a mobile-data link, else through the local area (which wins).
    static Reachability reachabilityOf(const std::vector<NetworkInterface>& interfaces);

    // The machine's interfaces with their addresses (getifaddrs), in the order the system lists them.
    static std::vector<NetworkInterface> networkInterfaces();
    // The machine's host name; empty when the system gives none.
    static std::string hostName();

    static bool runInBackground() { return runInBackground_; }
    static void setRunInBackground(bool on) { runInBackground_ = on; }
    // Frames per second the frame loop aims for when it paces itself; -1 lets the platform decide.
    static int targetFrameRate() { return targetFrameRate_; }
    static void setTargetFrameRate(int fps) { targetFrameRate_ = fps < 0 ? -1 : fps; }

    // Asks the app to end after this frame with the given exit status; remembered when no handler is set, so
    // the app can also poll quitRequested().
    static void Quit(int code = 0);
    static void setQuitHandler(std::function<void(int)> handler) { quitHandler_ = std::move(handler); }
    static std::optional<int> quitRequested() { return quitCode_; }

    // Back to the start state (tests).
    static void reset();

private:
    static inline std::string packagePath_, dataPath_, gameName_, dataDirectory_;
    static inline std::string deviceId_;
    static inline std::optional<Reachability> reachabilityOverride_;
    static inline bool runInBackground_ = false;
    static inline int targetFrameRate_ = -1;
    static inline std::function<void(int)> quitHandler_;
    static inline std::optional<int> quitCode_;
};

} // namespace hearth::engine
