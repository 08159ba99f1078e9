#include <gtest/gtest.h>

#include <random>

#include "core/Error.h"
#include "core/TypeRegistry.h"
#include "net/data/FilterHelper.h"
#include "net/data/TextAssetSource.h"
#include "res/util/Util.h"

using namespace hearth;
using hearth::net::FilterHelper;

namespace {
// A filter over a given list text, as the asset "default" of the bundle "config" would hold it.
class FilterHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        FilterHelper::instance.reset();
        net::TextAssetSource::read = [this](const std::string& bundle, const std::string& name) -> std::optional<std::string> {
            ++reads_;
            if (bundle != "config" || name != "default" || !list_) return std::nullopt;
            return *list_;
        };
    }
    void TearDown() override {
        net::TextAssetSource::read = nullptr;
        FilterHelper::instance.reset();
    }
    FilterHelper& filter(const std::string& list) {
        list_ = list;
        FilterHelper::instance.reset();
        return FilterHelper::Manager();
    }
    std::optional<std::string> list_;
    int reads_ = 0;
};
} // namespace

TEST_F(FilterHelperTest, MatchesAndMasks) {
    FilterHelper& f = filter("(bad)|(worse)");
    std::string input = "this is bad";
    EXPECT_TRUE(f.IsStFilter(input, false));
    EXPECT_EQ(input, "this is bad"); // untouched without isReplace
    EXPECT_TRUE(f.IsStFilter(input, true));
    EXPECT_EQ(input, "this is **");

    input = "worse than bad";
    EXPECT_TRUE(f.IsStFilter(input, true));
    EXPECT_EQ(input, "** than **");

    input = "badminton"; // substrings count, no word boundaries
    EXPECT_TRUE(f.IsStFilter(input, true));
    EXPECT_EQ(input, "**minton");

    input = "Bad";
    EXPECT_FALSE(f.IsStFilter(input, true)); // case-sensitive
    input = "";
    EXPECT_FALSE(f.IsStFilter(input, true));
}

TEST_F(FilterHelperTest, TheListText) {
    FilterHelper& f = filter("(w1)|(a\\.b)|([x]y)|(\"q\")|(ภาษา)");
    EXPECT_EQ(f.FilterSt, ".*((w1)|(a\\.b)|([x]y)|(\"q\")|(ภาษา)).*");
    EXPECT_EQ(f.FilterStList(), (std::vector<std::string>{"w1", "a.b", "xy", "q", "ภาษา"}));
    EXPECT_EQ(f.SymbolStrList.size(), 33u);
    std::string input = "เรียนภาษาไทย";
    EXPECT_TRUE(f.IsStFilter(input, true));
    EXPECT_EQ(input, "เรียน**ไทย");

    EXPECT_TRUE(filter("null").FilterStList().empty());
    input = "null";
    EXPECT_FALSE(FilterHelper::Manager().IsStFilter(input, true));
}

TEST_F(FilterHelperTest, WordsLongerThanTheInputAreNotSought) {
    // A four-letter empty-free list never matches a three-letter input; an empty word would fail, but only
    // when the loop reaches it.
    FilterHelper& f = filter("(abcd)|()");
    std::string input = "abc";
    EXPECT_THROW(f.IsStFilter(input, false), core::Error);
    FilterHelper& g = filter("(abc)|()");
    input = "abc";
    EXPECT_TRUE(g.IsStFilter(input, false)); // returns before the empty word
    input = "abc";
    EXPECT_THROW(g.IsStFilter(input, true), core::Error); // goes on, and reaches it
    input = "";
    EXPECT_FALSE(g.IsStFilter(input, true));
}

TEST_F(FilterHelperTest, MaskingTheMaskIsNoHit) {
    FilterHelper& f = filter("(**)|(a**b)|(ab)");
    std::string input = "x**y";
    EXPECT_FALSE(f.IsStFilter(input, true)); // "**" replaced by "**" changes nothing
    input = "aabb";
    EXPECT_TRUE(f.IsStFilter(input, true)); // ab -> a**b, not sought again: words run in list order
    EXPECT_EQ(input, "a**b");
    FilterHelper& g = filter("(ab)|(a**b)");
    input = "aabb";
    EXPECT_TRUE(g.IsStFilter(input, true)); // here a**b comes after ab, and the masking completes it
    EXPECT_EQ(input, "**");
}

TEST_F(FilterHelperTest, RegexMasking) {
    FilterHelper& f = filter("(bad)|(wor?se)");
    std::string input = "this is bad";
    EXPECT_FALSE(f.IsStFilterByRegex(input));
    EXPECT_EQ(input, "**");
    input = "fine\nwose line\nok";
    EXPECT_FALSE(f.IsStFilterByRegex(input));
    EXPECT_EQ(input, "fine\n**\nok"); // "." stops at line feeds
    input = "clean";
    EXPECT_FALSE(f.IsStFilterByRegex(input));
    EXPECT_EQ(input, "clean");
    FilterHelper& g = filter("(\\*\\*)");
    input = "a bad **";
    EXPECT_TRUE(g.IsStFilterByRegex(input)); // a word that matches asterisks
    FilterHelper& h = filter("(unclosed");
    input = "x";
    EXPECT_THROW(h.IsStFilterByRegex(input), core::Error);
}

TEST_F(FilterHelperTest, SymbolsLettersAndHelpers) {
    FilterHelper& f = filter("(x)");
    EXPECT_TRUE(f.IsFilterSymbol("two words"));
    EXPECT_TRUE(f.IsFilterSymbol("ไทย，ไทย")); // the full-width comma
    EXPECT_TRUE(f.IsFilterSymbol("end。"));
    EXPECT_TRUE(f.IsFilterSymbol("a\\b"));
    EXPECT_FALSE(f.IsFilterSymbol("Player123"));
    EXPECT_FALSE(f.IsFilterSymbol(""));
    for (const char* text : {"", "abc", "ABC", "aB", "123", "!!", "ไทย"}) EXPECT_TRUE(f.InputIsAllLetter(text)) << text;

    EXPECT_EQ(FilterHelper::splitByStr("a)|(b)|()|(c", ")|("), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(FilterHelper::splitByStr("[a]\\\"b\"", ","), std::vector<std::string>{"ab"});
    EXPECT_TRUE(FilterHelper::splitByStr("", ",").empty());
    EXPECT_TRUE(FilterHelper::splitByStr("[null]", ",").empty()); // "null" once the brackets go
    EXPECT_EQ(FilterHelper::RemoveStratEnd("(a)|(b)", "(", ")"), "a)|(b");
    EXPECT_EQ(FilterHelper::RemoveStratEnd("((a))", "(", ")"), "(a)");
    EXPECT_EQ(FilterHelper::RemoveStratEnd("a", "(", ")"), "a");
    EXPECT_EQ(FilterHelper::RemoveStratEnd("(", "(", "("), "");
}

TEST_F(FilterHelperTest, ManagerRetriesUntilTheListIsThere) {
    list_.reset();
    EXPECT_THROW(FilterHelper::Manager(), core::Error);
    EXPECT_EQ(FilterHelper::instance, nullptr);
    list_ = "(bad)";
    FilterHelper& f = FilterHelper::Manager();
    EXPECT_EQ(&FilterHelper::Manager(), &f);
    EXPECT_EQ(reads_, 2); // read again after the failure, then kept
}

TEST_F(FilterHelperTest, UtilAsksWithoutMasking) {
    list_ = "(bad)";
    EXPECT_TRUE(res::Util::IsStFilter("so bad"));
    EXPECT_FALSE(res::Util::IsStFilter("so good"));
    const core::ClassInfo* util = core::TypeRegistry::instance().find("Util");
    EXPECT_EQ(util->findStatic("IsStFilter")->call(nullptr, {"bad"}), core::Value(true));
    // The filter class itself is reachable by name, its text by reference coming back second.
    const core::ClassInfo* c = core::TypeRegistry::instance().find("FilterHelper");
    ASSERT_NE(c, nullptr);
    const core::Value manager = c->findStatic("Manager")->call(nullptr, {});
    const core::Value r = c->findMethod("IsStFilter")->call(manager.asObject(), {"bad day", true});
    ASSERT_EQ(r.kind(), core::ValueKind::Results); // two results for scripts, not one table
    EXPECT_EQ(r.asResults()[0], core::Value(true));
    EXPECT_EQ(r.asResults()[1], core::Value("** day"));
}

TEST_F(FilterHelperTest, ReplacingTheListRebuildsTheIndex) {
    FilterHelper& f = filter("(bad)");
    std::string input = "bad news";
    EXPECT_TRUE(f.IsStFilter(input, false));
    f.SetFilterStList({"news"});
    input = "bad";
    EXPECT_FALSE(f.IsStFilter(input, false));
    input = "bad news";
    EXPECT_TRUE(f.IsStFilter(input, true));
    EXPECT_EQ(input, "bad **");
}

// The indexed filter against the word-by-word loop over the whole list, on random lists and inputs over a
// small alphabet (so words overlap, nest, repeat and hold "*", and masking creates new matches).
TEST_F(FilterHelperTest, IndexedAnswersEqualTheFullLoop) {
    for (const int kind : {0, 1, 2}) {
    // With broken UTF-8 (1), words and texts also hold a lone continuation byte, so words may start on one;
    // the third alphabet adds characters of two and four bytes, whose first bytes are of yet another class.
    const bool brokenUtf8 = kind == 1;
    std::vector<std::string> alphabet = {"a", "b", "*", "\xE0\xB8\x81" /* ก */, "c"};
    if (brokenUtf8) alphabet.push_back("\x81");
    if (kind == 2) alphabet.insert(alphabet.end(), {"\xC3\xA9" /* é */, "\xF0\x9F\x98\x80" /* 😀 */, "\xE4\xB8\x80" /* 一 */});
    std::mt19937 random(kind == 2 ? 5 : brokenUtf8 ? 77 : 2024);
    auto randomText = [&](std::size_t maxLen) {
        std::string s;
        const std::size_t n = random() % (maxLen + 1);
        for (std::size_t i = 0; i < n; ++i) s += alphabet[random() % alphabet.size()];
        return s;
    };
    int compared = 0, hits = 0;
    for (int list = 0; list < 300; ++list) {
        std::vector<std::string> words;
        const std::size_t count = 1 + random() % 25;
        for (std::size_t i = 0; i < count; ++i) {
            // Mostly short words (they overlap most), some long enough for every key length of the index.
            std::string w = randomText(random() % 4 == 0 ? 9 : 4);
            if (w.empty() && random() % 4 != 0) w = "a"; // empty words, but rarely
            words.push_back(w);
        }
        FilterHelper& f = filter("(x)");
        f.SetFilterStList(words);
        for (int k = 0; k < 60; ++k) {
            const std::string input = randomText(40);
            for (bool isReplace : {false, true}) {
                std::string fast = input, plain = input;
                bool fastHit = false, plainHit = false, fastThrew = false, plainThrew = false;
                try {
                    fastHit = f.IsStFilter(fast, isReplace);
                } catch (const core::Error&) {
                    fastThrew = true;
                }
                try {
                    plainHit = f.IsStFilterPlain(plain, isReplace);
                } catch (const core::Error&) {
                    plainThrew = true;
                }
                ASSERT_EQ(fastThrew, plainThrew) << input;
                ASSERT_EQ(fastHit, plainHit) << input;
                ASSERT_EQ(fast, plain) << input;
                ++compared;
                hits += plainHit;
            }
        }
    }
    EXPECT_EQ(compared, 300 * 60 * 2);
    EXPECT_GT(hits, compared / 10); // the lists and inputs are not trivially disjoint
    }
}
