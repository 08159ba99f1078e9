// The utility service's core: the log functions, and the two helpers the session crypto builds keys with.
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "core/Error.h"
#include "core/Entropy.h"
#include "core/Log.h"
#include "res/util/Util.h"

namespace hearth::res {

// Turns log calls into tick-stamped lines for the core log, and makes hex digests and random
// alphanumeric strings. The three log functions share one path: writeLine checks the hasLog
// switch, picks a tick source and has FormatLogLine build the text. RandomString draws its
// characters from this table, so its index range must match the 62 entries here.
const char Util::CHAR_ARRAY[62] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f',
                                   'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v',
                                   'w', 'x', 'y', 'z', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L',
                                   'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z'};

namespace {

std::uint32_t tickMilliseconds() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the tick wraps to 0 after about 49.7 days of clock time.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void writeLine(core::LogLevel level, const char* tag, const std::string& str) {
    // With logging off the call ends before any text is built; a set logTick replaces the steady
    // clock below.
    if (!Util::hasLog) return;
    core::Log::write(level, Util::FormatLogLine(Util::logTick ? Util::logTick() : tickMilliseconds(), tag, str));
}

std::string hexDigest(const EVP_MD* md, const std::string& data, bool upper) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest sets length to the bytes it wrote, 16 for MD5, which ToHex turns into 32
    // characters.
    if (EVP_Digest(data.data(), data.size(), digest, &length, md, nullptr) != 1) throw core::Error("digest failed");
    return Util::ToHex(digest, length, upper);
}

} // namespace

std::string Util::FormatLogLine(std::uint32_t tick, const char* tag, const std::string& str) {
    // Hundredths of a second, wrapping every 1000 seconds: tick 1234567 gives 123456, then 23456.
    const std::uint32_t n = (tick / 10) % 100000;
    std::string line = std::to_string(n);
    line += '\t';
    line += tag;
    line += str;
    return line;
}

void Util::Log(const std::string& str) { writeLine(core::LogLevel::Info, "[Log]", str); }
void Util::LogWarn(const std::string& str) { writeLine(core::LogLevel::Warning, "[Warn]", str); }
void Util::LogError(const std::string& str) { writeLine(core::LogLevel::Error, "[Error]", str); }

std::string Util::Md5(const std::string& input) { return hexDigest(EVP_md5(), input, false); }
std::string Util::md5(const std::string& source) { return Md5(source); }

std::string Util::RandomString(int len) {
    // A new general-purpose generator for each call, seeded from the process's entropy source.
    std::seed_seq seed{core::Entropy::next32(), core::Entropy::next32(), core::Entropy::next32(), core::Entropy::next32()};
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> index(0, 61);
    std::string out;
    // A zero or negative len reserves nothing and skips the loop, so the result is empty.
    out.reserve(len > 0 ? static_cast<std::size_t>(len) : 0);
    for (int i = 0; i < len; ++i) out += CHAR_ARRAY[index(generator)];
    return out;
}

} // namespace hearth::res
