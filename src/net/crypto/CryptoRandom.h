#pragma once
// OpenSSL's random bytes (RSA key generation, PKCS#1 padding) routed through core::Entropy for the thread that
// asks for it, so that a recorded session's keys and ciphertexts come out again in its replay. Other threads
// (the network thread's TLS handshakes) keep OpenSSL's own generator, so that their draws never shift the
// main thread's sequence.
namespace hearth::net {

class CryptoRandom {
public:
    // Routes the calling thread's draws through the entropy source (idempotent).
    static void routeThisThread();
    // OpenSSL's own generator again for every thread.
    static void restore();
};

} // namespace hearth::net
