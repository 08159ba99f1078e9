/*
 * Answers what a game asks about its surroundings: where its data goes, which device this is, how
 * it is connected, and how to quit. The data folder comes from an explicit directory or else from
 * the user's data location and the game's name. The device id comes from the machine id or else
 * from a file in that folder, and is cached, so directory and name should be set before it is
 * first read. Reachability, unless overridden, is worked out afresh from the system's interface
 * list. reset() clears the shared state.
 */
#include "engine/platform/Application.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "core/Log.h"

namespace fs = std::filesystem;

namespace hearth::engine {

namespace {

constexpr const char* kDeviceIdFile = "device-id";
// Written as 40 hex digits; hashed and random ids share this length, so both have the same form.
constexpr std::size_t kDeviceIdBytes = 20;

std::string hex(const unsigned char* data, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}

std::string trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    // base() of the reverse iterator points just past the last non-space, so the erase starts
    // there; a string of blanks is already empty by now.
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

std::optional<std::string> readSmallFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Only a file that cannot be opened gives nullopt; an empty one gives an empty string, which
    // callers must check for.
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isDeviceId(const std::string& s) {
    return s.size() == kDeviceIdBytes * 2 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit((unsigned char)c) || (c >= 'a' && c <= 'f'); });
}

// The machine id is a secret of the machine (other programs derive keys from it): only a salted hash of it
// leaves this function.
std::string hashMachineId(const std::string& machineId) {
    const std::string input = "hearth-device-id:" + machineId;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // SHA-256 yields 32 bytes, of which the first 20 are used. Changing the prefix or this length
    // would change the id of every device that is identified by its machine id.
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length < kDeviceIdBytes)
        throw core::Error("device id: SHA-256 failed");
    return hex(digest, kDeviceIdBytes);
}

std::string randomDeviceId() {
    unsigned char bytes[kDeviceIdBytes];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw core::Error("device id: no random bytes from the system");
    return hex(bytes, sizeof bytes);
}

// Reads the id kept in the data folder, or stores a new one there. Two processes starting together on the
// same folder agree: the file is written aside and linked into place, and whoever loses the race reads the
// winner's id.
std::string storedDeviceId(const fs::path& folder) {
    const fs::path file = folder / kDeviceIdFile;
    if (auto text = readSmallFile(file); text && isDeviceId(trim(*text))) return trim(*text);

    const std::string id = randomDeviceId();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The process id keeps two processes from writing the same temporary file.
    const fs::path aside = folder / (std::string(kDeviceIdFile) + "." + std::to_string(::getpid()) + ".tmp");
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out << id << '\n';
        out.flush();
        if (!out) {
            core::Log::warning("device id: cannot store it in " + folder.string() + "; it will change next run");
            fs::remove(aside, ec);
            return id;
        }
    }
    // link fails with EEXIST rather than replacing an existing file, so of several processes only
    // the first puts its id in place, and it appears there whole.
    if (::link(aside.c_str(), file.c_str()) != 0) {
        // Saved at once, since removing the file may change errno.
        const int error = errno;
        fs::remove(aside, ec);
        if (error == EEXIST) {
            if (auto text = readSmallFile(file); text && isDeviceId(trim(*text))) return trim(*text);
            // An unreadable or damaged file: replace it, since no valid id was ever read from it.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << id << '\n';
            return id;
        }
        core::Log::warning("device id: cannot store it in " + folder.string() + "; it will change next run");
        return id;
    }
    fs::remove(aside, ec);
    return id;
}

// A file-name-safe form of the game's name, one path component.
std::string folderName(const std::string& name) {
    std::string out;
    // Bytes from 128 up pass through, so UTF-8 names survive; "A/B" becomes "A_B".
    for (unsigned char c : name) out += (c < 32 || c == '/' || c == '\\' || c == 127) ? '_' : static_cast<char>(c);
    out = trim(out);
    // An empty name or a dot name would point at the parent folder or above it instead of a folder
    // of the game's own.
    if (out.empty() || out == "." || out == "..") return "game";
    return out;
}

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return fs::temp_directory_path();
}

bool isCarrierLink(const std::string& name) {
    static const char* prefixes[] = {"wwan", "wwp", "ppp", "rmnet", "ccmni", "pdp_ip"};
    // rfind(p, 0) can match only at the start, so this is a prefix test: "ppp0" passes, "eth0"
    // does not.
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [&](const char* p) { return name.rfind(p, 0) == 0; });
}

bool isLinkLocal6(const std::string& address) {
    std::string lower = address;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Link-local is fe80::/10: the first ten bits are fixed, which leaves 8, 9, a or b as the
    // third digit. Only the start is looked at, so a "%eth0" suffix does no harm.
    return lower.rfind("fe8", 0) == 0 || lower.rfind("fe9", 0) == 0 || lower.rfind("fea", 0) == 0 ||
           lower.rfind("feb", 0) == 0;
}

} // namespace

void Application::setGameName(std::string name) { gameName_ = std::move(name); }

std::optional<std::string> Application::gameNameProblem(std::string_view name) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    // all_of is true for an empty name, so this also refuses "", which front() and back() further
    // down rely on.
    if (std::all_of(name.begin(), name.end(), blank)) return "be blank";
    if (name == "." || name == "..") return "be \".\" or \"..\"";
    if (name.find_first_of("/\\") != std::string_view::npos) return "hold '/' or '\\'";
    if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 32 || c == 127; }))
        return "hold control characters";
    if (blank(name.front()) || blank(name.back())) return "start or end with a blank";
    return std::nullopt;
}

void Application::setDataDirectory(std::string path) { dataDirectory_ = std::move(path); }

fs::path Application::persistentDataFolder() {
    if (!dataDirectory_.empty()) return dataDirectory_;
    fs::path base;
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        base = xdg;
    else
        base = homeFolder() / ".local" / "share";
    // With HOME=/home/u, no XDG_DATA_HOME and the game "A/B" this is
    // /home/u/.local/share/hearth/A_B.
    return base / "hearth" / folderName(gameName_);
}

std::string Application::persistentDataPath() {
    const fs::path folder = persistentDataFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder))
        throw core::Error("cannot create the data directory " + folder.string() + ": " +
                          (ec ? ec.message() : std::string("not a folder")));
    return folder.string();
}

std::string Application::computeDeviceId(const std::vector<fs::path>& machineIdFiles, const fs::path& dataFolder) {
    for (const fs::path& file : machineIdFiles) {
        if (auto text = readSmallFile(file)) {
            const std::string id = trim(*text);
            // A file that is missing or blank passes the turn to the next one; the stored id is
            // used only when none has text.
            if (!id.empty()) return hashMachineId(id);
        }
    }
    return storedDeviceId(dataFolder);
}

const std::string& Application::deviceUniqueIdentifier() {
    // Empty means not worked out yet. Once set, a later change of data folder or game name has no
    // effect until reset().
    if (deviceId_.empty())
        deviceId_ = computeDeviceId({"/etc/machine-id", "/var/lib/dbus/machine-id"}, persistentDataFolder());
    return deviceId_;
}

Reachability Application::reachabilityOf(const std::vector<NetworkInterface>& interfaces) {
    Reachability best = Reachability::NotReachable;
    for (const NetworkInterface& i : interfaces) {
        if (!i.up || i.loopback) continue;
        // Every interface that is up has an IPv6 link-local address; that alone reaches no one beyond the link.
        const bool hasAddress = !i.ipv4.empty() || std::any_of(i.ipv6.begin(), i.ipv6.end(), [](const std::string& a) {
                                    return !isLinkLocal6(a);
                                });
        if (!hasAddress) continue;
        // A local link settles the answer at once, while a carrier link is only remembered, so the
        // order of interfaces does not matter: ppp0 then eth0, both up with addresses, gives
        // ReachableViaLocalArea.
        if (!isCarrierLink(i.name)) return Reachability::ReachableViaLocalArea;
        best = Reachability::ReachableViaCarrier;
    }
    return best;
}

Reachability Application::internetReachability() {
    if (reachabilityOverride_) return *reachabilityOverride_;
    return reachabilityOf(networkInterfaces());
}

std::vector<NetworkInterface> Application::networkInterfaces() {
    std::vector<NetworkInterface> out;
    ifaddrs* list = nullptr;
    // A failed query gives an empty list, which reachabilityOf reads as NotReachable.
    if (::getifaddrs(&list) != 0) return out;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        // getifaddrs gives one entry per address, so an interface can come up several times; its
        // entries are merged by name.
        auto it = std::find_if(out.begin(), out.end(), [&](const NetworkInterface& i) { return i.name == a->ifa_name; });
        if (it == out.end()) {
            NetworkInterface added;
            added.name = a->ifa_name;
            out.push_back(std::move(added));
            // push_back may move the elements, so the iterator is taken anew.
            it = out.end() - 1;
        }
        // Up means switched on and with a link (a cable plugged in, an associated radio).
        it->up = it->up || ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING));
        it->loopback = it->loopback || (a->ifa_flags & IFF_LOOPBACK);
        if (!a->ifa_addr) continue;
        char text[INET6_ADDRSTRLEN + IF_NAMESIZE + 2] = {};
        if (a->ifa_addr->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) it->ipv4.emplace_back(text);
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            if (::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) {
                std::string address = text;
                // A link-local address means nothing without its interface, so a nonzero scope
                // adds the name: fe80::1%eth0.
                if (in6->sin6_scope_id != 0) address += "%" + it->name;
                it->ipv6.push_back(std::move(address));
            }
        }
    }
    ::freeifaddrs(list);
    return out;
}

std::string Application::hostName() {
    char name[256] = {};
    // One byte is held back so the zero-filled buffer stays terminated even when the name is cut
    // short.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

void Application::Quit(int code) {
    // Recorded before the handler runs, so the code is already in place during the call; with no
    // handler set, this is all that happens.
    quitCode_ = code;
    if (quitHandler_) quitHandler_(code);
}

void Application::reset() {
    packagePath_.clear();
    dataPath_.clear();
    gameName_.clear();
    dataDirectory_.clear();
    // Emptied so that the next read works the id out again from the settings then in force.
    deviceId_.clear();
    reachabilityOverride_.reset();
    runInBackground_ = false;
    targetFrameRate_ = -1;
    quitHandler_ = nullptr;
    quitCode_.reset();
}

// Reading persistentDataPath from a script creates the folder and may throw; Quit without a code
// passes 0.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Application>(r, "Application", "Engine")
        .staticProperty("platform", +[] { return std::string(Application::platform()); })
        .staticProperty("dataPath", +[] { return Application::dataPath(); })
        .staticProperty("persistentDataPath", +[] { return Application::persistentDataPath(); })
        .staticProperty("deviceUniqueIdentifier", +[] { return Application::deviceUniqueIdentifier(); })
        .staticProperty("internetReachability", +[] { return Application::internetReachability(); })
        .staticProperty("runInBackground", +[] { return Application::runInBackground(); },
                        +[](bool on) { Application::setRunInBackground(on); })
        .staticProperty("targetFrameRate", +[] { return Application::targetFrameRate(); },
                        +[](int fps) { Application::setTargetFrameRate(fps); })
        .staticMethod("Quit", +[](std::optional<int> code) { Application::Quit(code.value_or(0)); });
    // The numbers are taken from the C++ enum, so the two cannot drift apart.
    core::ClassBuilder<Reachability>(r, "Reachability", "Engine")
        .asEnum()
        .constant("NotReachable", static_cast<int>(Reachability::NotReachable))
        .constant("ReachableViaCarrier", static_cast<int>(Reachability::ReachableViaCarrier))
        .constant("ReachableViaLocalArea", static_cast<int>(Reachability::ReachableViaLocalArea));
});

} // namespace hearth::engine
