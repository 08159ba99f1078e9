#pragma once
// Ed25519 signatures over bundles. Script bundles from anywhere but the running package itself (those
// downloaded into the writable data directory) run only when signed by the key named in the package setting
// `bundle_public_key`, so a tampered download cannot run code.
//
// What is signed: every entry of the archive, name and contents, in byte order of the names (so the order in
// which a tool wrote the entries does not matter). The SHA-256 digest of that stream is signed, and the
// signature is stored in the zip archive comment, which is not an entry, so it is never seen as an asset and
// does not take part in what it signs. Changing, adding or removing any entry breaks the signature.
//
// Key files: the private key is a PEM file (PKCS#8); the public key is the base64 text of its raw 32 bytes,
// the form the `bundle_public_key` setting holds. `generateKeyPair` writes it beside the private key, with
// ".pub" added to the file name.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hearth::engine {

class Signing {
public:
    using EntryView = std::pair<std::string_view, std::string_view>; // entry name, contents

    // The archive comment prefix that marks a signature.
    static constexpr std::string_view kCommentPrefix = "hearth-signature:ed25519:";

    // Makes a new key pair, writes the private key PEM to `privateKeyPath` (readable by its owner only) and
    // the public key text to `privateKeyPath + ".pub"`, and returns the public key text. Throws core::Error
    // when the file already exists (a key is never overwritten) or cannot be written.
    static std::string generateKeyPair(const std::string& privateKeyPath);
    // The public key text (base64 of the raw 32 bytes) of a private key file; throws core::Error.
    static std::string publicKeyOf(const std::string& privateKeyPath);

    // The archive comment that signs these entries; throws core::Error when the key cannot be used.
    static std::string signatureComment(const std::vector<EntryView>& entries, const std::string& privateKeyPath);
    // True when `comment` is a signature of exactly these entries by that public key.
    static bool verify(const std::vector<EntryView>& entries, std::string_view comment, const std::string& publicKeyBase64);

    // Signs the bundle file in place (replacing any earlier signature); throws core::Error.
    static void signBundleFile(const std::string& bundlePath, const std::string& privateKeyPath);
    // True only for an intact bundle at `path` (plain or `PKG!assets/NAME`) signed by that key.
    static bool verifyBundleFile(const std::string& path, const std::string& publicKeyBase64);

    static std::string base64Encode(std::string_view bytes);
    // Nothing when `text` is not canonical base64 (surrounding whitespace is ignored).
    static std::optional<std::string> base64Decode(std::string_view text);

    // The SHA-256 digest of the canonical stream of `entries` (exposed for tests and tools).
    static std::string digest(const std::vector<EntryView>& entries);
};

} // namespace hearth::engine
