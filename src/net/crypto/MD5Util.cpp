/*
 * Upper-cases the hexadecimal digest from res::Util::Md5, cuts the short form out of the long one,
 * and registers both for scripts.
 */
#include "net/crypto/MD5Util.h"

#include <cctype>

#include "core/ClassBuilder.h"
#include "res/util/Util.h"

namespace hearth::net {

std::string MD5Util::Encrypt32(const std::string& content) {
    std::string digest = res::Util::Md5(content);
    // The inner cast matters: std::toupper is undefined for a negative char.
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return digest;
}

std::string MD5Util::Encrypt16(const std::string& content) { return Encrypt32(content).substr(8, 16); }

namespace {
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<MD5Util>(r, "MD5Util")
        .staticMethod("Encrypt32", &MD5Util::Encrypt32)
        .staticMethod("Encrypt16", &MD5Util::Encrypt16);
});
} // namespace

} // namespace hearth::net
