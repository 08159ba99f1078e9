// The RSA key parsers: the XML RSAKeyValue form, a server key as installed (PEM armour or bare Base64 of a
// DER SubjectPublicKeyInfo) and raw DER. A key that parses writes an XML form that parses to the same key.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Error.h"
#include "net/crypto/RSAUtil.h"
#include "net/crypto/RsaKey.h"

using namespace hearth;

namespace {

void roundTrip(const net::RsaKey& key) {
    const std::string xml = key.hasPrivate() ? key.privateXml() : key.publicXml();
    const net::RsaKey again = net::RsaKey::fromXml(xml);
    if ((again.hasPrivate() ? again.privateXml() : again.publicXml()) != xml) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 3) {
        case 0: roundTrip(net::RsaKey::fromXml(input)); break;
        case 1: {
            const std::string xml = net::RSAUtil::ServerKeyToXml(input);
            if (net::RsaKey::fromXml(xml).publicXml() != xml) std::abort();
            break;
        }
        default: roundTrip(net::RsaKey::fromSubjectPublicKeyInfo(input)); break;
        }
    } catch (const core::Error&) {
    }
    return 0;
}
