#pragma once
// Reads entries out of an open zip archive without trusting the sizes its headers claim: a header may say an
// entry inflates to any number of bytes, and a few kilobytes of deflate stream may really inflate to
// gigabytes. Every read is bounded by three limits, read from the settings when the reader is made:
//   bundle_max_entry_bytes  the most one entry may inflate to (256 MiB);
//   bundle_max_total_bytes  the most the entries read through one reader may come to (1 GiB): a signature
//                           check reads a whole bundle, and a package read hands over a whole bundle;
//   bundle_max_ratio        the most one entry may inflate per stored byte (200), once it is past 1 MiB.
// The bytes are read in bounded chunks; an entry over a limit is refused as soon as that is known (from its
// header, or while inflating), and error() says which archive, entry and limit.
//
// Not thread-safe by itself: the caller serialises access to the archive.
#include <cstdint>
#include <optional>
#include <string>

struct zip;

namespace hearth::engine {

class ZipEntryReader {
public:
    struct Limits {
        std::uint64_t maxEntryBytes;
        std::uint64_t maxTotalBytes;
        std::uint64_t maxRatio;
    };
    // Below this many inflated bytes the ratio is not checked: small entries of repetitive text are normal.
    static constexpr std::uint64_t kRatioFloor = 1 << 20;

    // The limits as the settings give them now (defaults where they are not set).
    static Limits limitsFromSettings();

    // `what` names the archive in errors ("bundle: /data/ui.bundle"). The archive stays the caller's.
    ZipEntryReader(zip* archive, std::string what, Limits limits = limitsFromSettings());

    // The inflated bytes of the entry at `index`, checked against its CRC; nothing on failure, with error()
    // saying why.
    std::optional<std::string> read(std::uint64_t index);
    // Why the last read failed; empty after a good read.
    const std::string& error() const { return error_; }
    // The bytes read so far through this reader, counted against maxTotalBytes.
    std::uint64_t totalRead() const { return total_; }

private:
    std::optional<std::string> fail(std::string why);

    zip* archive_;
    std::string what_;
    Limits limits_;
    std::uint64_t total_ = 0;
    std::string error_;
};

} // namespace hearth::engine
