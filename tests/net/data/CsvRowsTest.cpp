/*
 * Checks the parser that cuts a text into rows at line feeds and into fields at commas, then
 * repairs quoted fields that the commas broke apart. The repair joins the pieces in place without
 * shrinking the row, so a row can end in repeated fields or in a place without a value. Fixed
 * cases pin down these rules, and random texts without quotes are compared with a simple splitter.
 * The last test builds rows from a table directly, with no parsing.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/Error.h"
#include "net/data/CsvRows.h"

using hearth::net::CsvRows;

namespace {
using Rows = std::vector<std::vector<std::string>>;
// The parsed rows, with "<none>" for a place that holds no value.
Rows parse(const std::string& text) {
    Rows out;
    for (const auto& row : CsvRows::Parse(text, "test")->ToTable()) {
        out.emplace_back();
        for (const auto& f : row) out.back().push_back(f ? *f : "<none>");
    }
    return out;
}
} // namespace

TEST(CsvRows, LinesAndFields) {
    // Line feeds at the end of the text go before carriage returns at line ends do. In
    // "1,2\r\n\r\n" only the last line feed goes, because a carriage return stands before it; that
    // one is then a line of its own and becomes an empty row.
    const struct {
        const char* name;
        std::string text;
        Rows rows;
    } cases[] = {
        {"plain", "id,name\n1,Ann\n2,Bo", {{"id", "name"}, {"1", "Ann"}, {"2", "Bo"}}},
        {"bare line feeds at the end go", "a,b\n1,2\n\n\n", {{"a", "b"}, {"1", "2"}}},
        {"two CRLF at the end leave one empty row", "a,b\r\n1,2\r\n\r\n", {{"a", "b"}, {"1", "2"}, {""}}},
        {"CRLF lines parse like LF lines", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"a blank line inside is a row", "a\n\nb", {{"a"}, {""}, {"b"}}},
        {"empty fields stay, nothing trimmed", " a ,,\t", {{" a ", "", "\t"}}},
        {"every CR at a line end goes, others stay", "a\r,b\r\r\r\nc", {{"a\r", "b"}, {"c"}}},
        {"the empty text is one empty field", "", {{""}}},
        {"only line feeds", "\n\n", {{""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.rows) << c.name;
}

TEST(CsvRows, QuoteRepair) {
    // In 7,"Ann, Bo",3 the commas give four pieces. Joining the middle two moves the 3 one place
    // left, and the old last place still holds its 3. When the joined field is the last one,
    // nothing can move up and the freed place holds no value.
    const struct {
        const char* name;
        std::string line;
        std::vector<std::string> row;
    } cases[] = {
        // The worked example: the row keeps four places, the last one repeated.
        {"comma inside quotes", "7,\"Ann, Bo\",3", {"7", "Ann, Bo", "3", "3"}},
        {"quoted field without comma", "1,\"Ann\",2", {"1", "Ann", "2"}},
        {"quote only in the middle", "1,An\"n,2", {"1", "An\"n", "2"}},
        {"merged last field leaves no value", "1,\"a,b\"", {"1", "a,b", "<none>"}},
        {"several commas, rebuilt piece by piece", "x,\"a,b,c\",y", {"x", "a,b,c", "y", "y", "y"}},
        {"two quoted fields", "\"a,b\",\"c,d\",e", {"a,b", "c,d", "e", "e", "e"}},
        {"doubled quotes are not reduced", "1,\"say \"\"hi\"\"\",2", {"1", "say \"\"hi", "2"}},
        {"every quote at both ends goes", "\"\"\"x\"\"\"", {"x"}},
        {"a lone quote becomes empty", "\",a", {"", "a"}},
        {"a lone last quote becomes empty", ",\"", {"", ""}},
        {"opening quote with nothing closing", "\"a,b", {"\"a", "b"}},
    };
    for (const auto& c : cases) {
        const Rows rows = parse(c.line);
        EXPECT_EQ(rows.back(), c.row) << c.name;
    }
}

TEST(CsvRows, FirstFieldClosingAQuoteFailsTheTable) {
    // The last one merges into the first field, which then closes a quote that nothing opens.
    for (const char* text : {"a\"", "id,name\nAnn\",x", "a\"\"b\",c", "h\nz,q\""}) {
        try {
            // The table name is passed in so that the error can carry it; the catch below looks
            // for it in the message.
            CsvRows::Parse(text, "config.items");
            FAIL() << text;
        } catch (const hearth::core::Error& e) {
            EXPECT_NE(std::string(e.what()).find("config.items"), std::string::npos) << e.what();
        }
    }
}

TEST(CsvRows, LongLinesCrossTheScanBlocks) {
    // Fields and line feeds at every offset around the 64-byte blocks the scanner reads.
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        Rows expected(1);
        // Lengths from 0 to 399 cover the empty text as well as texts that span several blocks.
        const int n = static_cast<int>(random() % 400);
        for (int i = 0; i < n; ++i) {
            // One draw in ten gives a line feed, one a comma, and the rest the letters c to j.
            // With no quotes or carriage returns in the text, plain splitting is a full reference.
            const unsigned r = random() % 10;
            if (r == 0) {
                text += '\n';
                expected.emplace_back();
            } else if (r == 1) {
                text += ',';
            } else {
                text += static_cast<char>('a' + r);
            }
        }
        // The same rules, the slow way.
        Rows slow;
        // Only the line feeds at the end are dropped, as the parser does; blank lines inside must
        // stay as rows.
        std::string t = text;
        while (!t.empty() && t.back() == '\n') t.pop_back();
        std::size_t start = 0;
        for (;;) {
            const std::size_t nl = t.find('\n', start);
            std::string line = t.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            slow.emplace_back();
            std::size_t fs = 0;
            for (;;) {
                const std::size_t comma = line.find(',', fs);
                slow.back().push_back(line.substr(fs, comma == std::string::npos ? std::string::npos : comma - fs));
                // The check comes after the push, so a line ending in a comma still gets its empty
                // last field, and an empty line gets one empty field.
                if (comma == std::string::npos) break;
                fs = comma + 1;
            }
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        ASSERT_EQ(parse(text), slow) << text;
    }
}

TEST(CsvRows, TablesRoundTripThroughPlainRows) {
    // Covers what parsing plain lines would not give: a place without a value, a row with no
    // fields at all, and a comma inside a field, which must not be split.
    const CsvRows::Table table = {{"a", "b"}, {"1", std::nullopt}, {}, {"x,y"}};
    const auto rows = CsvRows::FromTable(table);
    EXPECT_EQ(rows->ToTable(), table);
    EXPECT_EQ(rows->rowCount(), 4u);
    // A blank line in parsed text has one empty field instead, so the two kinds of empty row stay
    // distinct.
    EXPECT_EQ(rows->fieldCount(2), 0u);
    EXPECT_FALSE(rows->hasValue(1, 1));
}
