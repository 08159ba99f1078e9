// AESUtil.Encrypt against a raw OpenSSL EVP loop that reuses one context and one fetched cipher, at the
// payload sizes game commands have (20, 64, 256 and 2,000 bytes, and 1 KiB and 4 KiB for the large-size goal).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "net/crypto/AESUtil.h"

using namespace hearth;

namespace {

// Measures encryption of one message at several sizes through AESUtil and through two raw EVP
// loops, plus AESUtil decryption. The AESUtil benchmarks first install both key halves in its
// static state, while the raw loops join the same halves into a key themselves. In the raw loops
// the first half also serves as the IV.
const std::string kPhoneHalf = "0123456789abcdef";
const std::string kServerHalf = "GHIJKLMNOPQRSTUV";

// The halves are stored in AESUtil's static state, so each benchmark that uses it calls this first
// and does not depend on another having run.
void setSessionKey() {
    net::AESUtil::_KeyFirstHalf = kPhoneHalf;
    net::AESUtil::SetSecondHalfKey(kServerHalf);
}

void BM_AESUtilEncrypt(benchmark::State& state) {
    setSessionKey();
    const std::string plain(static_cast<std::size_t>(state.range(0)), 'p');
    for (auto _ : state) {
        // The result string is created and destroyed inside the loop, so both count in the time;
        // the raw loops write into one reused buffer instead.
        std::string c = net::AESUtil::Encrypt(plain);
        benchmark::DoNotOptimize(c);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_RawEvpEncrypt(benchmark::State& state) {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // 16 + 16 = 32 bytes, the key size of AES-256. EVP receives only a pointer, so the length has
    // to be right here.
    const std::string key = kPhoneHalf + kServerHalf;
    const std::string plain(static_cast<std::size_t>(state.range(0)), 'p');
    // CBC padding adds 1 to 16 bytes, so one extra block is always enough: 20 bytes become 32, and
    // 64 become 80.
    std::vector<unsigned char> out(plain.size() + 16);
    for (auto _ : state) {
        int n = 0, tail = 0;
        // Passing the key again repeats the key setup for every message.
        EVP_EncryptInit_ex2(ctx, cipher, reinterpret_cast<const unsigned char*>(key.data()),
                            reinterpret_cast<const unsigned char*>(kPhoneHalf.data()), nullptr);
        EVP_EncryptUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
        // Writes the last padded block after the n bytes already produced. For 20 bytes, the
        // update gives n = 16 and this adds 16 more.
        EVP_EncryptFinal_ex(ctx, out.data() + n, &tail);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
}

// The tightest raw loop: the key schedule kept from one init, only the IV reset per message.
void BM_RawEvpEncryptIvOnly(benchmark::State& state) {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const std::string key = kPhoneHalf + kServerHalf;
    EVP_EncryptInit_ex2(ctx, cipher, reinterpret_cast<const unsigned char*>(key.data()),
                        reinterpret_cast<const unsigned char*>(kPhoneHalf.data()), nullptr);
    const std::string plain(static_cast<std::size_t>(state.range(0)), 'p');
    std::vector<unsigned char> out(plain.size() + 16);
    for (auto _ : state) {
        int n = 0, tail = 0;
        // A null cipher and key keep those already set, while the IV restarts the chain. Final
        // ended the previous message, so the context needs this before the next one.
        EVP_EncryptInit_ex2(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(kPhoneHalf.data()), nullptr);
        EVP_EncryptUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
        EVP_EncryptFinal_ex(ctx, out.data() + n, &tail);
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
}

void BM_AESUtilDecrypt(benchmark::State& state) {
    setSessionKey();
    // Encrypted once, outside the loop, under the key just installed.
    const std::string c = net::AESUtil::Encrypt(std::string(static_cast<std::size_t>(state.range(0)), 'p'));
    for (auto _ : state) {
        std::string p = net::AESUtil::Decrypt(c);
        benchmark::DoNotOptimize(p);
    }
}

} // namespace

// The three encryption benchmarks take the same sizes so that their rows pair up.
BENCHMARK(BM_AESUtilEncrypt)->Arg(20)->Arg(64)->Arg(256)->Arg(1024)->Arg(2000)->Arg(4096);
BENCHMARK(BM_RawEvpEncrypt)->Arg(20)->Arg(64)->Arg(256)->Arg(1024)->Arg(2000)->Arg(4096);
BENCHMARK(BM_RawEvpEncryptIvOnly)->Arg(20)->Arg(64)->Arg(256)->Arg(1024)->Arg(2000)->Arg(4096);
// These sizes are plaintext lengths, before padding.
BENCHMARK(BM_AESUtilDecrypt)->Arg(64)->Arg(256);
BENCHMARK_MAIN();
