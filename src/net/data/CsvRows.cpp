#include "net/data/CsvRows.h"

#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Error.h"

namespace hearth::net {

namespace {

// Bit i of the result is set when block[i] is a comma, a line feed or a double quote: the only bytes the
// parser has to stop at. 64 bytes at a time with SSE2 where the processor has it (every x86-64), byte by byte
// elsewhere (ARM phones), with the same result.
inline std::uint64_t specialBytes(const char* block) {
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i quote = _mm_set1_epi8('"');
    std::uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, lf)),
                                         _mm_cmpeq_epi8(v, quote));
        mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hit))) << (16 * k);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) {
        const char c = block[i];
        mask |= static_cast<std::uint64_t>(c == ',' || c == '\n' || c == '"') << i;
    }
    return mask;
#endif
}

inline int lowestBit(std::uint64_t mask) { return __builtin_ctzll(mask); }

class Parser {
public:
    Parser(const std::string& text, std::vector<CsvRows::Span>& spans, std::vector<std::uint32_t>& rowStart,
           const std::string& tableName)
        : text_(text), spans_(spans), rowStart_(rowStart), tableName_(tableName) {}

    void run() {
        // Every line feed at the end goes; the text then splits at each remaining one.
        std::size_t end = text_.size();
        while (end > 0 && text_[end - 1] == '\n') --end;
        reserve(end);
        const char* base = text_.data();
        rowStart_.push_back(0);
        fieldStart_ = 0;
        lineSpan_ = 0;
        std::size_t b = 0;
        for (; b + 64 <= end; b += 64) {
            std::uint64_t mask = specialBytes(base + b);
            while (mask) {
                at(b + static_cast<std::size_t>(lowestBit(mask)));
                mask &= mask - 1;
            }
        }
        for (; b < end; ++b) {
            const char c = base[b];
            if (c == ',' || c == '\n' || c == '"') at(b);
        }
        endLine(end);
    }

private:
    void at(std::size_t pos) {
        const char c = text_[pos];
        if (c == ',') {
            spans_.push_back({static_cast<std::uint32_t>(fieldStart_), static_cast<std::uint32_t>(pos - fieldStart_)});
            fieldStart_ = pos + 1;
        } else if (c == '\n') {
            endLine(pos);
            fieldStart_ = pos + 1;
        } else {
            lineHasQuote_ = true;
        }
    }

    void endLine(std::size_t pos) {
        // Carriage returns at the end of the line belong to its last field (a comma is no carriage return).
        std::size_t fieldEnd = pos;
        while (fieldEnd > fieldStart_ && text_[fieldEnd - 1] == '\r') --fieldEnd;
        spans_.push_back({static_cast<std::uint32_t>(fieldStart_), static_cast<std::uint32_t>(fieldEnd - fieldStart_)});
        if (lineHasQuote_) repairQuotes(lineSpan_);
        lineHasQuote_ = false;
        ++lineNumber_;
        rowStart_.push_back(static_cast<std::uint32_t>(spans_.size()));
        lineSpan_ = spans_.size();
    }

    bool endsWithQuote(CsvRows::Span s) const {
        return s.length != CsvRows::kNoValue && s.length > 0 && text_[s.offset + s.length - 1] == '"';
    }
    bool startsWithQuote(CsvRows::Span s) const { return s.length > 0 && text_[s.offset] == '"'; }

    // The quote repair of the fields [first, end of spans_) of one line, in one pass from the last field to
    // the first. The fields already visited are kept (in visiting order) in `done_`; every merge shortens the
    // row by one, and the place that frees at the end takes the value then at the row's last place, so the
    // row keeps its length: `fills` such places, all holding `fill`.
    void repairQuotes(std::size_t first) {
        const std::size_t n = spans_.size() - first;
        done_.clear();
        std::size_t fills = 0;
        CsvRows::Span fill{0, CsvRows::kNoValue};
        std::size_t i = n - 1;
        CsvRows::Span cur = spans_[first + i];
        for (;;) {
            if (endsWithQuote(cur) && !startsWithQuote(cur)) {
                if (i == 0)
                    throw core::Error("CSV table '" + tableName_ + "', line " + std::to_string(lineNumber_ + 1) +
                                      ": the first field ends with a double quote that no field before it opens");
                if (fills == 0) fill = done_.empty() ? CsvRows::Span{0, CsvRows::kNoValue} : done_.front();
                ++fills;
                const CsvRows::Span before = spans_[first + i - 1];
                cur = {before.offset, cur.offset + cur.length - before.offset};
                --i;
                continue;
            }
            if (endsWithQuote(cur)) {
                // Starts and ends with a quote: every quote at both ends goes.
                while (cur.length > 0 && text_[cur.offset] == '"') ++cur.offset, --cur.length;
                while (cur.length > 0 && text_[cur.offset + cur.length - 1] == '"') --cur.length;
            }
            done_.push_back(cur);
            if (i == 0) break;
            --i;
            cur = spans_[first + i];
        }
        std::size_t k = first;
        for (auto it = done_.rbegin(); it != done_.rend(); ++it) spans_[k++] = *it;
        for (std::size_t f = 0; f < fills; ++f) spans_[k++] = fill;
    }

    // Guesses the number of fields from the first line, so the span array rarely grows while parsing.
    void reserve(std::size_t end) {
        const void* nl = std::memchr(text_.data(), '\n', end);
        const std::size_t firstLine = nl ? static_cast<const char*>(nl) - text_.data() + 1 : end + 1;
        std::size_t commas = 0;
        for (std::size_t i = 0; i < firstLine && i < end; ++i) commas += text_[i] == ',';
        const std::size_t lines = end / firstLine + 1;
        spans_.reserve(lines * (commas + 1) + lines / 8 + 16);
        rowStart_.reserve(lines + lines / 8 + 2);
    }

    const std::string& text_;
    std::vector<CsvRows::Span>& spans_;
    std::vector<std::uint32_t>& rowStart_;
    const std::string& tableName_;
    std::vector<CsvRows::Span> done_;
    std::size_t fieldStart_ = 0;
    std::size_t lineSpan_ = 0;
    std::size_t lineNumber_ = 0;
    bool lineHasQuote_ = false;
};

} // namespace

std::shared_ptr<const CsvRows> CsvRows::Parse(std::string text, const std::string& tableName) {
    // Offsets and lengths are 32-bit, and the largest length marks a place without a value.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        throw core::Error("CSV table '" + tableName + "' is too large (" + std::to_string(text.size()) + " bytes)");
    std::shared_ptr<CsvRows> rows(new CsvRows);
    rows->text_ = std::move(text);
    Parser(rows->text_, rows->spans_, rows->rowStart_, tableName).run();
    return rows;
}

std::shared_ptr<const CsvRows> CsvRows::FromTable(const Table& table) {
    std::shared_ptr<CsvRows> rows(new CsvRows);
    std::size_t size = 0, fields = 0;
    for (const auto& row : table) {
        fields += row.size();
        for (const auto& f : row) size += f ? f->size() : 0;
    }
    if (size >= std::numeric_limits<std::uint32_t>::max() || fields >= std::numeric_limits<std::uint32_t>::max())
        throw core::Error("CSV rows are too large");
    rows->text_.reserve(size);
    rows->spans_.reserve(fields);
    rows->rowStart_.push_back(0);
    for (const auto& row : table) {
        for (const auto& f : row) {
            if (!f) {
                rows->spans_.push_back({0, kNoValue});
                continue;
            }
            rows->spans_.push_back({static_cast<std::uint32_t>(rows->text_.size()), static_cast<std::uint32_t>(f->size())});
            rows->text_ += *f;
        }
        rows->rowStart_.push_back(static_cast<std::uint32_t>(rows->spans_.size()));
    }
    return rows;
}

CsvRows::Table CsvRows::ToTable() const {
    Table table(rowCount());
    for (std::size_t r = 0; r < rowCount(); ++r) {
        table[r].reserve(fieldCount(r));
        for (std::size_t c = 0; c < fieldCount(r); ++c) table[r].push_back(value(r, c));
    }
    return table;
}

std::optional<std::string> CsvRows::value(std::size_t row, std::size_t column) const {
    if (!hasValue(row, column)) return std::nullopt;
    return std::string(field(row, column));
}

} // namespace hearth::net
