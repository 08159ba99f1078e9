#pragma once
// The rows of one parsed configuration table: the table's text kept once, and every field as a span of it.
// Tables are parsed once per process and shared by every CsvConfig of the same table, so the rows are
// immutable after parsing; a script that replaces a table's rows gets a new CsvRows of its own.
//
// Parsing rules (the comma-separated form the game's tools export):
//   - every line feed at the end of the text is removed, then the text splits at each line feed into lines;
//     empty lines inside the text stay as rows (of one empty field);
//   - every carriage return at the end of a line is removed, then the line splits at each comma into fields;
//     empty fields stay and nothing else is trimmed;
//   - quote repair, for a line holding a double quote anywhere: the fields are visited from the last to the
//     first; a field that ends with a double quote and also starts with one loses every double quote at both
//     ends; one that ends with a double quote but does not start with one is appended, after a comma, to the
//     field before it, and the fields after it move forward by one place. The row keeps its number of places:
//     the last place keeps its previous value, or holds no value when the merged field was itself the last.
//     The merged field is visited next, so a quoted field holding several commas is rebuilt piece by piece.
//     Doubled quotes inside a field are not reduced. A first field that ends with a quote without starting
//     with one has nothing to merge into: the table fails to parse.
// Every field that comes out of these rules is a contiguous piece of the text (merges only ever join a field
// with the piece right after it, and stripping only narrows), which is why spans suffice.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hearth::net {

class CsvRows {
public:
    // Rows as plain values, for scripts and tests: nothing where a place holds no value.
    using Table = std::vector<std::vector<std::optional<std::string>>>;

    // Parses the text; core::Error naming `tableName` and the line when a line cannot be repaired or the text
    // is too large (4 GiB or more).
    static std::shared_ptr<const CsvRows> Parse(std::string text, const std::string& tableName);
    static std::shared_ptr<const CsvRows> FromTable(const Table& table);
    Table ToTable() const;

    std::size_t rowCount() const { return rowStart_.size() - 1; }
    std::size_t fieldCount(std::size_t row) const { return rowStart_[row + 1] - rowStart_[row]; }
    bool hasValue(std::size_t row, std::size_t column) const { return span(row, column).length != kNoValue; }
    // The field's text; the empty view for a place without a value (check hasValue first where it matters).
    std::string_view field(std::size_t row, std::size_t column) const {
        const Span s = span(row, column);
        if (s.length == kNoValue) return {};
        return std::string_view(text_.data() + s.offset, s.length);
    }
    // The field as an optional text: nothing for a place without a value.
    std::optional<std::string> value(std::size_t row, std::size_t column) const;

    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    static constexpr std::uint32_t kNoValue = 0xFFFFFFFFu;

private:
    CsvRows() = default;
    Span span(std::size_t row, std::size_t column) const { return spans_[rowStart_[row] + column]; }

    std::string text_;
    std::vector<Span> spans_;
    std::vector<std::uint32_t> rowStart_; // spans of row r are [rowStart_[r], rowStart_[r + 1])
};

} // namespace hearth::net
