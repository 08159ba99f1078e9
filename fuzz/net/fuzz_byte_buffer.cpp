// The ByteBuffer reader under a script of read operations over random bytes: every read either returns a
// value or raises core::Error, and a failed read leaves the position where it was.
//
// The input: one byte for the number of reads (its value modulo 65), then three bytes per read (the
// operation, and a big-endian count modulo 305 less 4, so -4 to 300, for the reads that take one); the rest
// is the buffer read from. Bytes missing from a short input count as 0.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Error.h"
#include "net/buffer/ByteBuffer.h"

using namespace hearth;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    auto next = [&]() -> unsigned { return at < size ? data[at++] : 0u; };
    const std::size_t opCount = next() % 65;
    std::vector<std::uint8_t> ops;
    std::vector<int> counts;
    for (std::size_t i = 0; i < opCount; ++i) {
        ops.push_back(static_cast<std::uint8_t>(next()));
        const unsigned high = next();
        const unsigned low = next();
        counts.push_back(static_cast<int>((high << 8 | low) % 305) - 4);
    }
    const std::string bytes(reinterpret_cast<const char*>(data) + at, size - at);

    net::ByteBuffer r{net::ByteSource(bytes)};
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const int before = r.position();
        try {
            switch (ops[i] % 16) {
            case 0: r.ReadByte(); break;
            case 1: r.ReadBool(); break;
            case 2: r.ReadInt16(); break;
            case 3: r.ReadShort(); break;
            case 4: r.ReadInt(); break;
            case 5: r.ReadLong(); break;
            case 6: r.ReadFloat(); break;
            case 7: r.ReadDouble(); break;
            case 8: r.ReadString(); break;
            case 9: r.ReadBytes(counts[i]); break;
            case 10: r.ReadBytes(); break;
            case 11: r.ReadBuffer(counts[i]); break;
            case 12: r.ReadVector3(); break;
            case 13: r.ReadShortVector3(); break;
            case 14: r.WriteInt(1); std::abort(); // a reader must refuse
            default: r.ToBytes(); std::abort();
            }
        } catch (const core::Error&) {
            if (r.position() != before) std::abort();
        }
        if (r.position() > r.GetLength()) std::abort();
    }
    return 0;
}
