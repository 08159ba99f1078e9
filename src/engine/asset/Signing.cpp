/*
 * Turns a bundle's entries into one SHA-256 digest, signs that with an Ed25519 key through
 * OpenSSL, and keeps the result as text in the zip's archive comment. Signing and checking share
 * the same path: readArchive loads names, contents and comment, views wraps them without copying,
 * and signedMessage builds the bytes that the key signs or checks. Both sides must therefore agree
 * on the byte layout made in digest, and a change there invalidates existing signatures. Failures
 * while making keys or signatures throw, whereas an unreadable bundle or a bad signature makes a
 * check return false.
 */
#include "engine/asset/Signing.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/Package.h"
#include "engine/asset/ZipEntryReader.h"

namespace fs = std::filesystem;

namespace hearth::engine {

namespace {

// What the signature covers besides the digest: a fixed context string, so a signature made for something
// else with the same key can never pass as a bundle signature.
constexpr std::string_view kContext = "hearth bundle signature v1";

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// Fetched once and kept for the life of the process, so repeated digests skip the provider lookup.
const EVP_MD* sha256() {
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

// The file is closed before the key is examined, so the throw below can't leak the handle. The
// type test turns away other PEM keys, such as RSA, which would load here but give no 32-byte
// public key or 64-byte signature.
PkeyPtr readPrivateKey(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw core::Error("cannot open signing key " + path);
    PkeyPtr key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    if (!key || !EVP_PKEY_is_a(key.get(), "ED25519"))
        throw core::Error(path + " is not an Ed25519 private key in PEM form");
    return key;
}

std::string rawPublicKey(EVP_PKEY* key) {
    std::string raw(32, '\0');
    std::size_t len = raw.size();
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &len) != 1 || len != 32)
        throw core::Error("cannot read the public half of the signing key");
    return raw;
}

// The message is the 26 characters of the context followed by the 32 raw digest bytes, 58 in all.
// signatureComment and verify both build it here, so the two can't drift apart.
std::string signedMessage(const std::vector<Signing::EntryView>& entries) {
    return std::string(kContext) + Signing::digest(entries);
}

// Feeds a length as eight bytes, lowest first, whatever the machine's byte order: 300 goes in as
// 44, 1, then six zeros. The fixed width keeps the boundaries between fields unambiguous in the
// digest.
void putLength(EVP_MD_CTX* ctx, std::uint64_t n) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(n >> (8 * i));
    EVP_DigestUpdate(ctx, b, sizeof b);
}

// Reads every entry (exact names and contents) and the archive comment of the zip at `path`.
struct ArchiveContent {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string comment;
};
// Gives nothing for a missing, empty or damaged archive and for one with any unreadable entry, so
// callers see the whole content or none of it.
std::optional<ArchiveContent> readArchive(const std::string& path) {
    std::string memory;
    zip_t* archive = nullptr;
    zip_error_t error;
    zip_error_init(&error);
    // A path that maps to a real file is opened directly by libzip; anything else is read into
    // memory through Package and opened from there.
    if (auto file = Package::fileSystemPath(path)) {
        std::error_code ec;
        if (!fs::is_regular_file(*file, ec) || fs::file_size(*file, ec) == 0) return std::nullopt;
        int code = 0;
        archive = zip_open(file->c_str(), ZIP_RDONLY, &code);
    } else if (auto bytes = Package::read(path); bytes && !bytes->empty()) {
        memory = std::move(*bytes);
        // The 0 leaves the buffer with us: libzip reads straight from `memory`, which must stay
        // alive and unchanged until the archive is discarded.
        zip_source_t* src = zip_source_buffer_create(memory.data(), memory.size(), 0, &error);
        if (src) {
            archive = zip_open_from_source(src, ZIP_RDONLY, &error);
            // An opened archive owns its source, so it is freed by hand only when opening failed.
            if (!archive) zip_source_free(src);
        }
    }
    zip_error_fini(&error);
    if (!archive) return std::nullopt;
    ArchiveContent out;
    int len = 0;
    // Raw mode returns the stored bytes without character set conversion, and the length comes
    // separately because a comment may contain zero bytes.
    if (const char* c = zip_get_archive_comment(archive, &len, ZIP_FL_ENC_RAW)) out.comment.assign(c, static_cast<std::size_t>(len));
    // One reader for every entry: the whole bundle counts against the total limit.
    ZipEntryReader reader(archive, "bundle: " + path);
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    bool ok = true;
    // Stops at the first entry that fails. Skipping it instead would give a digest over fewer
    // entries than the archive holds.
    for (zip_int64_t i = 0; i < n && ok; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        auto bytes = name ? reader.read(static_cast<zip_uint64_t>(i)) : std::nullopt;
        ok = bytes.has_value();
        if (!ok && name) core::Log::warning(reader.error());
        // The name belongs to the archive, so it is copied into a string before the archive is
        // discarded.
        if (ok) out.entries.emplace_back(name, std::move(*bytes));
    }
    zip_discard(archive);
    if (!ok) return std::nullopt;
    return out;
}

// The views point into `entries`, which must outlive the result and stay unmodified while it is
// used.
std::vector<Signing::EntryView> views(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<Signing::EntryView> out;
    out.reserve(entries.size());
    for (const auto& [name, bytes] : entries) out.emplace_back(name, bytes);
    return out;
}

} // namespace

std::string Signing::base64Encode(std::string_view bytes) {
    // Every started group of 3 bytes becomes 4 characters, plus one place for the zero that
    // EVP_EncodeBlock appends. A 32-byte key needs 4 * 11 + 1 = 45 places and is then cut to 44
    // characters.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> Signing::base64Decode(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.size() % 4 != 0) return std::nullopt;
    // Whitespace inside the text is refused here; only the ends were trimmed.
    for (char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return std::nullopt;
    }
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes; drop them.
    std::size_t pad = 0;
    if (!text.empty() && text.back() == '=') ++pad;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
    // For a 32-byte key the 44 characters decode to 33 bytes, and the single '=' takes one off
    // again.
    out.resize(static_cast<std::size_t>(n) - pad);
    // Encoding again leaves one accepted spelling per value: "QQ==" and "QR==" both decode to the
    // letter A, but only the first comes back unchanged.
    if (base64Encode(out) != text) return std::nullopt; // '=' in the middle, or stray bits
    return out;
}

// Hashes the entry count, then each name and its contents, both preceded by their length. Without
// the lengths, name "ab" with contents "c" would hash like name "a" with contents "bc".
std::string Signing::digest(const std::vector<EntryView>& entries) {
    std::vector<EntryView> sorted = entries;
    // Pairs compare by name first and then by contents, so even entries with equal names get a
    // fixed order. Only the views are moved, never the bytes.
    std::sort(sorted.begin(), sorted.end());
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), sha256(), nullptr) != 1) throw core::Error("SHA-256 is not available");
    putLength(ctx.get(), sorted.size());
    for (const auto& [name, bytes] : sorted) {
        putLength(ctx.get(), name.size());
        EVP_DigestUpdate(ctx.get(), name.data(), name.size());
        putLength(ctx.get(), bytes.size());
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size());
    }
    std::string out(32, '\0');
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len);
    return out;
}

std::string Signing::generateKeyPair(const std::string& privateKeyPath) {
    std::error_code ec;
    // An early answer before any key is generated; O_EXCL below still refuses a file that appears
    // in the meantime.
    if (fs::exists(privateKeyPath, ec)) throw core::Error(privateKeyPath + " already exists; a key is never overwritten");
    const fs::path parent = fs::path(privateKeyPath).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    EVP_PKEY* raw = nullptr;
    EVP_PKEY_CTX* kctx = EVP_PKEY_CTX_new_from_name(nullptr, "ED25519", nullptr);
    const bool made = kctx && EVP_PKEY_keygen_init(kctx) == 1 && EVP_PKEY_generate(kctx, &raw) == 1;
    EVP_PKEY_CTX_free(kctx);
    PkeyPtr key(raw);
    if (!made) throw core::Error("cannot generate an Ed25519 key");

    // Created exclusively and private to its owner from the start: no window in which others can read it.
    const int fd = ::open(privateKeyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) throw core::Error("cannot create " + privateKeyPath);
    FILE* f = ::fdopen(fd, "wb");
    const bool written = f && PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose writes out what is still buffered, so a full disk may show only here and its result
    // counts. When fdopen failed there is no stream and the descriptor is closed directly.
    const bool closed = f ? std::fclose(f) == 0 : ::close(fd) == 0;
    if (!written || !closed) {
        // A half-written key is removed, since it would be useless and would also make the next
        // attempt stop at the existence check.
        fs::remove(privateKeyPath, ec);
        throw core::Error("cannot write " + privateKeyPath);
    }
    const std::string pub = base64Encode(rawPublicKey(key.get()));
    std::ofstream out(privateKeyPath + ".pub", std::ios::trunc);
    out << pub << '\n';
    if (!out.flush()) throw core::Error("cannot write " + privateKeyPath + ".pub");
    return pub;
}

std::string Signing::publicKeyOf(const std::string& privateKeyPath) {
    return base64Encode(rawPublicKey(readPrivateKey(privateKeyPath).get()));
}

// Ed25519 takes the message in one call and has no separate digest, hence the null digest and
// EVP_DigestSign without updates. The 64 signature bytes become 88 characters, which with the
// 25-character prefix make a comment of 113, far below the zip limit of 65535.
std::string Signing::signatureComment(const std::vector<EntryView>& entries, const std::string& privateKeyPath) {
    PkeyPtr key = readPrivateKey(privateKeyPath);
    const std::string message = signedMessage(entries);
    MdCtxPtr ctx(EVP_MD_CTX_new());
    unsigned char sig[64];
    std::size_t len = sizeof sig;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), sig, &len, reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1)
        throw core::Error("cannot sign with " + privateKeyPath);
    return std::string(kCommentPrefix) + base64Encode(std::string_view(reinterpret_cast<const char*>(sig), len));
}

// A malformed public key is logged because it points to a wrong setting; a missing or foreign
// comment just returns false. The cheap format checks come before the entries are hashed.
bool Signing::verify(const std::vector<EntryView>& entries, std::string_view comment, const std::string& publicKeyBase64) {
    auto raw = base64Decode(publicKeyBase64);
    if (!raw || raw->size() != 32) {
        core::Log::warning("bundle signature: the public key is not the base64 text of 32 bytes");
        return false;
    }
    if (!comment.starts_with(kCommentPrefix)) return false;
    auto sig = base64Decode(comment.substr(kCommentPrefix.size()));
    if (!sig || sig->size() != 64) return false;
    PkeyPtr key(EVP_PKEY_new_raw_public_key_ex(nullptr, "ED25519", nullptr,
                                               reinterpret_cast<const unsigned char*>(raw->data()), raw->size()));
    if (!key) return false;
    const std::string message = signedMessage(entries);
    MdCtxPtr ctx(EVP_MD_CTX_new());
    // OpenSSL reports a mismatch as 0 and other failures possibly as negative numbers, so only an
    // exact 1 counts as valid.
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig->data()), sig->size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

// Reads and closes the archive, then opens it again for writing, so `bundlePath` must be a plain
// file path. The old comment is not part of the message, so signing again with the same key and
// entries gives the same comment.
void Signing::signBundleFile(const std::string& bundlePath, const std::string& privateKeyPath) {
    auto content = readArchive(bundlePath);
    if (!content) throw core::Error(bundlePath + " is not a readable bundle");
    // libzip deletes an archive left without entries when it closes it.
    if (content->entries.empty()) throw core::Error(bundlePath + " has no entries to sign");
    const std::string comment = signatureComment(views(content->entries), privateKeyPath);
    int code = 0;
    zip_t* archive = zip_open(bundlePath.c_str(), 0, &code);
    if (!archive) throw core::Error("cannot open " + bundlePath + " for writing");
    // Setting the comment only records it; zip_close writes the file. A failed zip_close leaves
    // the archive open, so its error text is copied first and the archive then discarded.
    if (zip_set_archive_comment(archive, comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0 ||
        zip_close(archive) != 0) {
        const std::string why = zip_strerror(archive);
        zip_discard(archive);
        throw core::Error("cannot sign " + bundlePath + ": " + why);
    }
}

bool Signing::verifyBundleFile(const std::string& path, const std::string& publicKeyBase64) {
    auto content = readArchive(path);
    return content && verify(views(content->entries), content->comment, publicKeyBase64);
}

} // namespace hearth::engine
