#include "core/CaseFold.h"

#include <gtest/gtest.h>

namespace hearth::core {
namespace {

struct FoldCase {
    const char* a;
    const char* b;
    bool equal;
};

TEST(CaseFold, ComparesNamesOfEveryScriptWithoutLetterCase) {
    const FoldCase cases[] = {
        {"DeepButton", "DEEPBUTTON", true},
        {"Ärger", "äRGER", true},             // Latin-1
        {"Ōsaka", "ōSAKA", true},             // Latin Extended-A
        {"Ǆemal", "ǆEMAL", true},             // a title-case digraph folds with its pair
        {"Σοφία", "σΟΦΊΑ", true},             // Greek
        {"ΟΔΟΣ", "οδος", true},              // final sigma folds to sigma
        {"Москва", "мОСКВА", true},           // Cyrillic
        {"Ärger", "Arger", false},            // a letter with a mark is another letter
        {"Straße", "STRASSE", false},         // one character for one: no expansion
        {"Ärger", "Ärge", false},
        {"", "", true},
        {"a\xff", "A\xff", true},             // ill-formed bytes compare as they are
        {"a\xff", "a\xfe", false},
    };
    for (const FoldCase& c : cases)
        EXPECT_EQ(equalIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

} // namespace
} // namespace hearth::core
