// Any file image loads as some text or fails with core::Error (the loader's "read ... error:" line), never
// reading out of bounds; any text saved and loaded again comes back as it was read (as UTF-8).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Error.h"
#include "net/crypto/XXTEA.h"
#include "net/data/XXTeaFile.h"
#include "res/util/Util.h"

using namespace hearth;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A fuzzing key, in the shape of the setting xxtea_key.
    net::XXTeaFile::SetKey("00112233445566778899aabbccddeeff");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::string text = net::XXTeaFile::Decode(bytes);
        if (text != res::Util::ToValidUtf8(text)) __builtin_trap();
    } catch (const core::Error&) {
    }
    // The same bytes as plaintext: encrypting and decrypting gives them back.
    const std::string image = net::XXTeaFile::Encode(bytes);
    if (image.size() != 8 + (bytes.empty() ? 0 : 4 * ((bytes.size() + 3) / 4 + 1))) __builtin_trap();
    if (net::XXTeaFile::Decode(image) != res::Util::ToValidUtf8(bytes)) __builtin_trap();
    // The cipher on its own, with the input also as the key.
    if (!bytes.empty() && net::XXTEA::Decrypt(net::XXTEA::Encrypt(bytes, bytes), bytes) != bytes) __builtin_trap();
    return 0;
}
