#include "engine/asset/ZipEntryReader.h"

#include <zip.h>

#include <algorithm>

#include "engine/platform/Settings.h"

namespace hearth::engine {

namespace {

constexpr std::uint64_t kChunk = 64 << 10;
// What is reserved up front for an entry: its claimed size, but never more than this (the rest grows as the
// bytes really arrive).
constexpr std::uint64_t kMostReserved = 16 << 20;

std::uint64_t positiveSetting(std::string_view key, std::int64_t fallback) {
    const std::int64_t v = Settings::getInt(key, fallback);
    return v > 0 ? static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(fallback);
}

} // namespace

ZipEntryReader::Limits ZipEntryReader::limitsFromSettings() {
    return Limits{positiveSetting("bundle_max_entry_bytes", std::int64_t{256} << 20),
                  positiveSetting("bundle_max_total_bytes", std::int64_t{1} << 30),
                  positiveSetting("bundle_max_ratio", 200)};
}

ZipEntryReader::ZipEntryReader(zip* archive, std::string what, Limits limits)
    : archive_(archive), what_(std::move(what)), limits_(limits) {}

std::optional<std::string> ZipEntryReader::fail(std::string why) {
    error_ = std::move(why);
    return std::nullopt;
}

std::optional<std::string> ZipEntryReader::read(std::uint64_t index) {
    error_.clear();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &st) != 0)
        return fail(what_ + ": cannot read entry " + std::to_string(index) + ": " + zip_strerror(archive_));
    const std::string entry = st.name ? st.name : "#" + std::to_string(index);
    const std::string where = what_ + ": entry " + entry;
    const bool sized = st.valid & ZIP_STAT_SIZE;
    const bool stored = (st.valid & ZIP_STAT_COMP_SIZE) != 0;
    const std::uint64_t left = limits_.maxTotalBytes - std::min(total_, limits_.maxTotalBytes);
    auto overEntry = [&](std::uint64_t n) { return n > limits_.maxEntryBytes; };
    auto overRatio = [&](std::uint64_t n) {
        if (!stored || n <= kRatioFloor) return false;
        const std::uint64_t packed = std::max<std::uint64_t>(st.comp_size, 1);
        return packed <= UINT64_MAX / limits_.maxRatio && n > packed * limits_.maxRatio;
    };
    auto entryLimit = [&] {
        return "the limit of " + std::to_string(limits_.maxEntryBytes) + " bytes an entry (bundle_max_entry_bytes)";
    };
    auto ratioLimit = [&](std::uint64_t n) {
        return std::to_string(st.comp_size) + " stored bytes to " + std::to_string(n) + ", over the limit of " +
               std::to_string(limits_.maxRatio) + " to 1 (bundle_max_ratio)";
    };
    auto totalLimit = [&] {
        return "the limit of " + std::to_string(limits_.maxTotalBytes) + " bytes in all (bundle_max_total_bytes)";
    };

    // The header's claims are refused before anything is allocated for them.
    if (sized) {
        if (overEntry(st.size))
            return fail(where + " claims " + std::to_string(st.size) + " bytes, over " + entryLimit());
        if (st.size > left)
            return fail(where + " claims " + std::to_string(st.size) + " bytes, which takes the entries over " + totalLimit());
        if (overRatio(st.size)) return fail(where + " claims to inflate " + ratioLimit(st.size));
    }

    zip_file_t* file = zip_fopen_index(archive_, index, 0);
    if (!file) return fail(where + ": " + zip_strerror(archive_));
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(std::min(sized ? st.size + 1 : 0, kMostReserved)));
    std::string why;
    // Reading to the end is what makes libzip check the CRC, so a damaged entry fails here. An entry of a known
    // size is read in pieces of at most what is left of it and one byte more (which shows an entry inflating
    // past its size), so a small entry does not zero a whole chunk.
    for (;;) {
        const std::size_t at = bytes.size();
        const std::size_t want =
            static_cast<std::size_t>(sized && at <= st.size ? std::min<std::uint64_t>(kChunk, st.size - at + 1) : kChunk);
        bytes.resize(at + want);
        const zip_int64_t got = zip_fread(file, bytes.data() + at, want);
        if (got < 0) {
            why = where + ": " + zip_file_strerror(file);
            break;
        }
        bytes.resize(at + static_cast<std::size_t>(got));
        if (got == 0) break;
        const std::uint64_t n = bytes.size();
        if (sized && n > st.size) {
            why = where + " inflates past the " + std::to_string(st.size) + " bytes its header claims";
            break;
        }
        if (overEntry(n)) {
            why = where + " inflates past " + entryLimit();
            break;
        }
        if (n > left) {
            why = where + " takes the entries over " + totalLimit();
            break;
        }
        if (overRatio(n)) {
            why = where + " inflates " + ratioLimit(n);
            break;
        }
    }
    zip_fclose(file);
    if (why.empty() && sized && bytes.size() != st.size)
        why = where + " holds " + std::to_string(bytes.size()) + " bytes, not the " + std::to_string(st.size) + " its header claims";
    if (!why.empty()) return fail(std::move(why));
    total_ += bytes.size();
    return bytes;
}

} // namespace hearth::engine
