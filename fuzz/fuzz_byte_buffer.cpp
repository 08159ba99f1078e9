// The ByteBuffer reader under a script of read operations over random bytes: every read either returns a
// value or raises core::Error, and a failed read leaves the position where it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

#include "core/Error.h"
#include "net/ByteBuffer.h"

using namespace hearth;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::size_t opCount = in.ConsumeIntegralInRange<std::size_t>(0, 64);
    std::vector<std::uint8_t> ops = in.ConsumeBytes<std::uint8_t>(opCount);
    std::vector<int> counts;
    for (std::size_t i = 0; i < ops.size(); ++i) counts.push_back(in.ConsumeIntegralInRange<int>(-4, 300));
    const std::string bytes = in.ConsumeRemainingBytesAsString();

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
