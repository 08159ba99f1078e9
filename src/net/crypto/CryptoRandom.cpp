// RAND_set_rand_method is the only way to put a generator under the 3.0 default provider's key generation
// and padding without a provider of our own; it is deprecated but fully supported in the 3.x series.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "net/crypto/CryptoRandom.h"

#include <openssl/rand.h>

#include <atomic>
#include <limits>
#include <thread>

#include "core/Entropy.h"

namespace hearth::net {

namespace {

std::atomic<std::thread::id> routed{};

bool mine() { return std::this_thread::get_id() == routed.load(); }

int bytes(unsigned char* out, int n) {
    if (n < 0) return 0;
    if (!mine()) return RAND_OpenSSL()->bytes(out, n);
    core::Entropy::fill(out, static_cast<std::size_t>(n));
    return 1;
}
int seed(const void* buf, int n) { return RAND_OpenSSL()->seed(buf, n); }
int add(const void* buf, int n, double entropy) { return RAND_OpenSSL()->add(buf, n, entropy); }
int status() { return mine() ? 1 : RAND_OpenSSL()->status(); }

RAND_METHOD method = {seed, bytes, nullptr, add, bytes, status};

} // namespace

void CryptoRandom::routeThisThread() {
    routed = std::this_thread::get_id();
    RAND_set_rand_method(&method);
}

void CryptoRandom::restore() {
    RAND_set_rand_method(nullptr);
    routed = std::thread::id{};
}

} // namespace hearth::net
