/*
 * Builds an OpenSSL key by generation, from XML numbers or from DER, then writes it back as XML or
 * encrypts and decrypts with it. The table kParts drives both the reading and the writing of XML,
 * so the two agree on names and order. Each factory records whether the key has its private half,
 * and that flag guards privateXml and decrypt. OpenSSL failures end in fail, which turns them into
 * core::Error.
 */
#include "net/crypto/RsaKey.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <pugixml.hpp>

#include <vector>

#include "core/Error.h"
#include "net/crypto/Base64.h"

namespace hearth::net {

namespace {

// Wipes the number before releasing it, since it may be a prime or a private exponent.
struct BnFree {
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// OpenSSL queues its errors per thread. Emptying the queue keeps this failure from being taken for
// that of a later OpenSSL call on the same thread.
[[noreturn]] void fail(const std::string& what) {
    ERR_clear_error();
    throw core::Error(what);
}

// The XML element names in the order they are written, with the key parameter each stands for.
struct Part {
    const char* element;
    const char* param;
};
// Positions carry meaning: 0 and 1 are the public half, 2 to 7 the private one, and xml() picks
// the padding by index, with D at 7. A reordering has to change the loops in fromXml and xml as
// well.
constexpr Part kParts[] = {
    {"Modulus", OSSL_PKEY_PARAM_RSA_N},          {"Exponent", OSSL_PKEY_PARAM_RSA_E},
    {"P", OSSL_PKEY_PARAM_RSA_FACTOR1},          {"Q", OSSL_PKEY_PARAM_RSA_FACTOR2},
    {"DP", OSSL_PKEY_PARAM_RSA_EXPONENT1},       {"DQ", OSSL_PKEY_PARAM_RSA_EXPONENT2},
    {"InverseQ", OSSL_PKEY_PARAM_RSA_COEFFICIENT1}, {"D", OSSL_PKEY_PARAM_RSA_D},
};

// Big-endian bytes with zeros in front up to `width`, and more than `width` when the number needs
// them, so nothing is cut off. A 63-byte prime at width 64 gets one leading 00; width 0 gives the
// shortest form.
std::string bnBytes(const BIGNUM* b, int width) {
    const int n = BN_num_bytes(b);
    std::string out(static_cast<std::size_t>(std::max(n, width)), '\0');
    BN_bn2binpad(b, reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(out.size()));
    return out;
}

struct CtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

} // namespace

// Defined here so that the header gets by with a forward declaration of EVP_PKEY.
void RsaKey::Free::operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }

RsaKey RsaKey::generate(int bits) {
    EVP_PKEY* k = EVP_RSA_gen(static_cast<unsigned>(bits)); // public exponent 65537
    if (!k) fail("RSA key generation failed");
    return RsaKey(k, true);
}

RsaKey RsaKey::fromXml(std::string_view xml) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
        fail("the RSA key is not well-formed XML");
    pugi::xml_node root = doc.child("RSAKeyValue");
    if (!root) fail("the RSA key XML has no RSAKeyValue element");
    // Indexed like kParts. A null entry means the element is absent, which the checks after the
    // loop judge.
    Bn values[8];
    for (int i = 0; i < 8; ++i) {
        pugi::xml_node node = root.child(kParts[i].element);
        if (!node) continue;
        const std::optional<std::string> bytes = Base64::tryDecode(node.child_value());
        // An element that is present but empty is an error, unlike an absent one.
        if (!bytes || bytes->empty())
            fail(std::string("the RSA key's ") + kParts[i].element + " is not valid Base64");
        values[i].reset(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes->data()),
                                  static_cast<int>(bytes->size()), nullptr));
        if (!values[i]) fail("out of memory reading an RSA key");
    }
    if (!values[0] || !values[1]) fail("the RSA key XML needs Modulus and Exponent");
    // Checked before OpenSSL gets the numbers; the upper bound also limits the arithmetic a key
    // text can demand.
    if (BN_is_zero(values[0].get()) || BN_num_bits(values[0].get()) > OPENSSL_RSA_MAX_MODULUS_BITS)
        fail("the RSA key's modulus is out of range");
    int privateParts = 0;
    for (int i = 2; i < 8; ++i) privateParts += values[i] ? 1 : 0;
    // All or none: P, Q and D alone give a count of 3 and are refused, although the rest could be
    // computed from them.
    if (privateParts != 0 && privateParts != 6)
        fail("the RSA private key XML needs all of P, Q, DP, DQ, InverseQ and D");
    const bool isPrivate = privateParts == 6;

    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(), &OSSL_PARAM_BLD_free);
    if (!bld) fail("out of memory reading an RSA key");
    // The builder holds pointers to the numbers until OSSL_PARAM_BLD_to_param copies them out, so
    // `values` has to outlive that call. A public key pushes just the first two.
    for (int i = 0; i < (isPrivate ? 8 : 2); ++i)
        if (!OSSL_PARAM_BLD_push_BN(bld.get(), kParts[i].param, values[i].get())) fail("out of memory reading an RSA key");
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(bld.get()), &OSSL_PARAM_free);
    Ctx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* k = nullptr;
    // The chain stops at the first failure, so fromdata runs only with parameters and an
    // initialised context. The selection has to agree with what was pushed: a key pair for eight
    // numbers, a public key for two.
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &k, isPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        fail("the RSA key XML does not make a usable key");
    return RsaKey(k, isPrivate);
}

RsaKey RsaKey::fromSubjectPublicKeyInfo(std::string_view der) {
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    const auto* end = p + der.size();
    // The 1 MiB limit also ensures that the size fits the long that d2i_PUBKEY takes.
    if (der.size() > 1u << 20) fail("the public key is too large");
    EVP_PKEY* k = d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size()));
    if (!k) fail("the public key is not a DER SubjectPublicKeyInfo");
    // Owned from here on, so the checks below can throw without leaking k.
    RsaKey key(k, false);
    // d2i_PUBKEY moves p past the bytes it consumed; stopping short of the end means something
    // follows the key.
    if (p != end) fail("the public key has bytes after its SubjectPublicKeyInfo");
    if (!EVP_PKEY_is_a(k, "RSA")) fail("the public key is not an RSA key");
    return key;
}

// The modulus length rounded up to whole bytes, 128 for 1024 bits. It is also the length of every
// ciphertext.
int RsaKey::modulusBytes() const { return EVP_PKEY_get_size(key_.get()); }

std::string RsaKey::xml(bool withPrivate) const {
    const int size = modulusBytes();
    std::string out = "<RSAKeyValue>";
    for (int i = 0; i < (withPrivate ? 8 : 2); ++i) {
        // Null on entry makes OpenSSL allocate the number, which Bn then owns.
        BIGNUM* raw = nullptr;
        if (EVP_PKEY_get_bn_param(key_.get(), kParts[i].param, &raw) != 1) fail("the RSA key lacks a part to write");
        Bn b(raw);
        // For a 1024-bit key, size is 128: D takes 128 bytes and the five parts between take 64
        // each, even when their top byte is zero. Modulus and exponent stay unpadded, so 65537 is
        // the three bytes 01 00 01, written AQAB.
        const int width = i < 2 ? 0 : (i == 7 ? size : (size + 1) / 2);
        out += '<';
        out += kParts[i].element;
        out += '>';
        out += Base64::encode(bnBytes(b.get(), width));
        out += "</";
        out += kParts[i].element;
        out += '>';
    }
    out += "</RSAKeyValue>";
    return out;
}

std::string RsaKey::publicXml() const { return xml(false); }

std::string RsaKey::privateXml() const {
    if (!private_) throw core::Error("the RSA key has no private part");
    return xml(true);
}

std::string RsaKey::encrypt(std::string_view plain) const {
    const int size = modulusBytes();
    // The padding needs at least 11 bytes: 00 02, eight non-zero random bytes and a closing 00.
    // The signed comparison keeps a modulus shorter than that from wrapping to a huge limit; even
    // an empty plaintext is then refused.
    if (static_cast<long>(plain.size()) > size - 11)
        throw core::Error("RSA plaintext of " + std::to_string(plain.size()) + " bytes is too long for the key (at most " +
                          std::to_string(size - 11) + ")");
    Ctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        fail("RSA encryption set-up failed");
    // Goes in as the buffer's capacity and comes back as the length written.
    std::size_t n = static_cast<std::size_t>(size);
    std::string out(n, '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                         reinterpret_cast<const unsigned char*>(plain.data()), plain.size()) != 1)
        fail("RSA encryption failed");
    out.resize(n);
    return out;
}

std::string RsaKey::decrypt(std::string_view cipher) const {
    if (!private_) throw core::Error("the RSA key has no private part to decrypt with");
    const int size = modulusBytes();
    // A ciphertext includes its leading zero bytes, so one that lost them in transport is refused
    // here and not padded out.
    if (cipher.size() != static_cast<std::size_t>(size))
        throw core::Error("RSA ciphertext of " + std::to_string(cipher.size()) + " bytes does not fit the key (" +
                          std::to_string(size) + " bytes expected)");
    Ctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        fail("RSA decryption set-up failed");
    // Newer libraries answer a bad padding with random bytes instead of an error; ask for the error.
    unsigned int implicit = 0;
    // Given by name, so no newer header is needed to build. It has to come after decrypt_init,
    // which sets up the operation it applies to. The result is not tested, so a library that
    // doesn't know the parameter still goes on to decrypt.
    OSSL_PARAM p[] = {OSSL_PARAM_construct_uint("implicit-rejection", &implicit), OSSL_PARAM_construct_end()};
    EVP_PKEY_CTX_set_params(ctx.get(), p);
    std::size_t n = static_cast<std::size_t>(size);
    std::string out(n, '\0');
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                         reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size()) != 1)
        fail("RSA ciphertext does not decrypt under the key");
    // Drops the unused tail: the plaintext is at least 11 bytes shorter than the modulus-sized
    // buffer.
    out.resize(n);
    return out;
}

} // namespace hearth::net
