// The encrypted file store, its script binding, and the utility service's forwards to it (registered onto the
// "Util" class from here, since the utility service's library sits below this one and cannot include it).
#include "net/data/XXTeaFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "net/crypto/XXTEA.h"
#include "res/util/AtomicFile.h"
#include "res/util/Util.h"

namespace hearth::net {

namespace fs = std::filesystem;

namespace {

// Never names the key itself: it is a secret of the build.
const char* const kNoKey = "no file key is set (the setting xxtea_key)";

std::string errnoText() { return std::strerror(errno); }

} // namespace

std::string XXTeaFile::Encode(const std::string& pData) {
    if (!HasKey()) throw core::Error(kNoKey);
    const std::string cipher = XXTEA::Encrypt(pData, s_strKey);
    std::string image = s_strFileType;
    image += std::string("\x00\xCC\xCC", 3);
    const auto n = static_cast<std::uint32_t>(cipher.size());
    for (int i = 0; i < 4; ++i) image += static_cast<char>((n >> (8 * i)) & 0xFF);
    image += cipher;
    return image;
}

std::string XXTeaFile::Decode(const std::string& fileBytes) {
    if (!HasKey()) throw core::Error(kNoKey);
    const auto head = static_cast<std::size_t>(s_nFileHeadLen < 0 ? 0 : s_nFileHeadLen);
    if (fileBytes.size() < head)
        throw core::Error("the file is " + std::to_string(fileBytes.size()) + " bytes long, shorter than its " +
                          std::to_string(head) + "-byte header");
    // Neither the type, nor the filler, nor the length field is checked: the ciphertext is all the rest.
    const std::string plain = XXTEA::Decrypt(std::string_view(fileBytes).substr(head), s_strKey);
    return res::Util::ToValidUtf8(plain);
}

std::string XXTeaFile::LoadFileByXXTea(const std::string& strName) {
    if (!res::Util::HasFile(strName)) return {};
    try {
        std::FILE* f = std::fopen(strName.c_str(), "rb");
        if (!f) throw core::Error(errnoText());
        std::string bytes;
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        const bool bad = std::ferror(f) != 0;
        const std::string reason = bad ? errnoText() : std::string();
        std::fclose(f);
        if (bad) throw core::Error(reason);
        return Decode(bytes);
    } catch (const std::exception& e) {
        res::Util::LogError("read " + strName + " error:" + e.what());
        return {};
    }
}

void XXTeaFile::SaveFileByXXTea(const std::string& strName, const std::string& pData) {
    // The key is checked before the file system is touched, so a missing key never truncates an old save.
    if (!HasKey()) {
        res::Util::LogError("save " + strName + " error:" + kNoKey);
        throw core::Error(std::string("SaveFileByXXTea: ") + kNoKey);
    }
    const fs::path folder = fs::path(strName).parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) throw core::Error("SaveFileByXXTea: cannot create folder '" + folder.string() + "': " + ec.message());
    }
    // The new save goes beside the old one and replaces it only once it is wholly on the disk: a failure while
    // writing leaves the old save as it was.
    std::optional<res::AtomicFile> file;
    try {
        file.emplace(strName);
    } catch (const core::Error& e) {
        throw core::Error(std::string("SaveFileByXXTea: ") + e.what());
    }
    const std::string image = Encode(pData);
    try {
        file->write(image);
        file->commit();
    } catch (const core::Error& e) {
        res::Util::LogError("save " + strName + " error:" + e.what());
    }
}

void XXTeaFile::ByteCopy(const std::string& Sdata, int Sindex, std::string& Tdata, int Tindex, int length) {
    const auto fits = [](long long index, long long count, std::size_t size) {
        return index >= 0 && count >= 0 && index + count <= static_cast<long long>(size);
    };
    if (!fits(Sindex, length, Sdata.size()) || !fits(Tindex, length, Tdata.size())) {
        res::Util::LogError("ByteCopy:range out of bounds: copying " + std::to_string(length) + " bytes from index " +
                            std::to_string(Sindex) + " of " + std::to_string(Sdata.size()) + " bytes to index " +
                            std::to_string(Tindex) + " of " + std::to_string(Tdata.size()) + " bytes");
        return;
    }
    std::memmove(Tdata.data() + Tindex, Sdata.data() + Sindex, static_cast<std::size_t>(length));
}

} // namespace hearth::net

namespace hearth::res {
std::string Util::LoadFileByXXTea(const std::string& path) { return net::XXTeaFile::LoadFileByXXTea(path); }
void Util::SaveFileByXXTea(const std::string& path, const std::string& content) { net::XXTeaFile::SaveFileByXXTea(path, content); }
} // namespace hearth::res

namespace hearth::net {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<XXTeaFile>(r, "XXTeaFile")
        .staticMethod("LoadFileByXXTea", &XXTeaFile::LoadFileByXXTea)
        .staticMethod("SaveFileByXXTea", &XXTeaFile::SaveFileByXXTea)
        // The target array comes back as the result: script strings cannot be changed in place.
        .staticMethod("ByteCopy",
                      +[](const core::Bytes& Sdata, int Sindex, core::Bytes Tdata, int Tindex, int length) {
                          XXTeaFile::ByteCopy(Sdata.data, Sindex, Tdata.data, Tindex, length);
                          return Tdata;
                      })
        .staticProperty("s_strKey", +[] { return XXTeaFile::s_strKey; },
                        +[](const std::string& key) { XXTeaFile::SetKey(key); });

    core::ClassBuilder<res::Util>(r, "Util")
        .staticMethod("LoadFileByXXTea", &res::Util::LoadFileByXXTea)
        .staticMethod("SaveFileByXXTea", &res::Util::SaveFileByXXTea);
});

} // namespace hearth::net
