// The forbidden-word filter, its registration for lookup by class name, and the utility service's IsStFilter
// forward (registered onto the "Util" class from here: the utility service's library sits below this one).
#define PCRE2_CODE_UNIT_WIDTH 8
#include "net/data/FilterHelper.h"

#include <pcre2.h>

#include <algorithm>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "net/data/FilterWordIndex.h"
#include "net/data/TextAssetSource.h"
#include "res/util/Util.h"

namespace hearth::net {

namespace {

// U+FFFF, the character the list text is split on once the separators are replaced by it.
const std::string kSplitMark = "\xEF\xBF\xBF";

// Built on the first call. InitFromText assigns it to SymbolStrList, so a change scripts make to
// that field lasts until the next Init.
const std::vector<std::string>& symbols() {
    static const std::vector<std::string> list = {
        "~", "!", "@", "#", "$", "%", "^", "&", "*", "(", ")", "-", "+", "=", "{", "}", "[",
        "]", ";", ":", "'", "\"", "|", "\\", "<", ">", ",", ".", "?", "/", "\xE3\x80\x82" /* 。 */,
        "\xEF\xBC\x8C" /* ， */, " "};
    return list;
}

// Works from left to right and does not look again at what it inserted: "aa" replaced by "**"
// turns "aaa" into "**a". `what` must not be empty, since the search would then never advance;
// runLoop and splitByStr both reject an empty text before they get here.
std::string replaceAll(const std::string& text, const std::string& what, const std::string& with) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
        out.append(text, from, at - from);
        out += with;
        from = at + what.size();
    }
    // A match moves `from` past zero, so zero means that nothing was found.
    if (from == 0) return text;
    out.append(text, from, std::string::npos);
    return out;
}

std::string pcreMessage(int code) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(code, buffer, sizeof buffer);
    return reinterpret_cast<const char*>(buffer);
}

// Compiles a pattern with the conventions the filter's patterns are written for: case-sensitive, UTF-8
// (texts that are not valid UTF-8 still match, byte by byte where they are broken), "." stopping at line
// feeds only. JIT where the machine has it; the interpreter otherwise.
pcre2_code* compile(const std::string& pattern, const char* what) {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset, context);
    // The context is needed only during compilation and goes before the check, so the throw below
    // leaks nothing.
    pcre2_compile_context_free(context);
    if (!code)
        throw core::Error(std::string(what) + ": the pattern does not compile at offset " + std::to_string(offset) + ": " +
                          pcreMessage(error));
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return code;
}

bool matches(const pcre2_code* code, const std::string& text) {
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data, nullptr);
    pcre2_match_data_free(data);
    // No match is an ordinary answer; any other negative code, such as an exceeded match limit, is
    // an error and must not pass as "no match". The match data is already freed at this point.
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) throw core::Error("FilterHelper: matching failed: " + pcreMessage(rc));
    return rc >= 0;
}

// The letter-test pattern, built by the first constructor and kept for the process.
pcre2_code* rex = nullptr;

} // namespace

// A compiled expression together with the text it came from, which IsStFilterByRegex compares with
// FilterSt to see whether it is still current. It owns `code`; the destructor also works while
// `code` is null, as it is when compile throws.
struct FilterHelper::Compiled {
    std::string pattern;
    pcre2_code* code = nullptr;
    ~Compiled() { pcre2_code_free(code); }
};

// The first call runs the constructor and so reads the word list: the text asset must be available
// by then. After a failure the next call tries again.
FilterHelper& FilterHelper::Manager() {
    if (!instance) instance = std::make_shared<FilterHelper>(); // a throwing constructor stores nothing
    return *instance;
}

FilterHelper::FilterHelper() {
    // Comes first, so a missing word list throws before the shared pattern is compiled.
    Init();
    if (!rex) rex = compile("^[a-z]*|[A-Z]*$", "FilterHelper");
}

// Defined here because destroying the `compiled_` pointer needs Compiled as a complete type.
FilterHelper::~FilterHelper() = default;

void FilterHelper::Init() {
    std::optional<std::string> text = TextAssetSource::Read("config", "default");
    if (!text) throw core::Error("FilterHelper: the word list (text asset 'default' of the bundle 'config') is not available");
    InitFromText(*text);
}

// The text is an alternation of bracketed words that serves both filters. "(a)|(b)" gives the
// pattern ".*((a)|(b)).*" for the regex; for the word list the outer brackets go, leaving "a)|(b",
// which splits at ")|(" into "a" and "b".
void FilterHelper::InitFromText(const std::string& text) {
    FilterSt = ".*(" + text + ").*";
    SetFilterStList(splitByStr(RemoveStratEnd(text, "(", ")"), ")|("));
    SymbolStrList = symbols();
}

void FilterHelper::SetFilterStList(std::vector<std::string> words) {
    words_ = std::move(words);
    // Has to follow every change of `words_`: the index and `alwaysChecked_` hold positions in the
    // old list.
    listChanged();
}

// Collects the words that a search of the unmasked input cannot settle. Masking inserts "**", so a
// word with an asterisk may appear only after an earlier word was masked: with the words "ab" and
// "c**", the input "cab" first becomes "c**" and then "**". A word without an asterisk cannot
// arise that way. Empty words are included so that runLoop reaches them and throws. The positions
// are collected in ascending order, which the merge in IsStFilter needs.
void FilterHelper::listChanged() {
    index_.reset();
    alwaysChecked_.clear();
    for (std::uint32_t i = 0; i < words_.size(); ++i)
        if (words_[i].empty() || words_[i].find('*') != std::string::npos) alwaysChecked_.push_back(i);
}

const FilterWordIndex& FilterHelper::Index() {
    // Built by the first IsStFilter call after a list change, which therefore costs more than the
    // following ones.
    if (!index_) index_ = std::make_unique<FilterWordIndex>(words_);
    return *index_;
}

// `words` holds positions in `words_`, tried in the given order. When replacing, each word is
// searched in the text the earlier ones have already masked, so the order affects the result: with
// "bad" before "ba", "bad ba" becomes "** ba" and then "** **"; in the reverse order it becomes
// "**d **".
bool FilterHelper::runLoop(std::string& input, bool isReplace, const std::uint32_t* words, std::size_t count) const {
    bool hit = false;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string& word = words_[words[k]];
        // Compares with the current length, which changes as words are masked.
        if (word.size() > input.size()) continue;
        if (word.empty()) throw core::Error("FilterHelper.IsStFilter: the word list holds an empty word (at position " +
                                            std::to_string(words[k]) + ")");
        // Masking "**" with "**" changes nothing, and so is no hit.
        if (word == "**" || input.find(word) == std::string::npos) continue;
        // Without replacement one hit settles the answer, and the input stays untouched.
        if (!isReplace) return true;
        input = replaceAll(input, word, "**");
        hit = true;
    }
    return hit;
}

// Tries the whole list in order without the index, so it can stay const and needs nothing built
// beforehand.
bool FilterHelper::IsStFilterPlain(std::string& input, bool isReplace) const {
    if (input.empty()) return false;
    std::vector<std::uint32_t> all(words_.size());
    for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
    return runLoop(input, isReplace, all.data(), all.size());
}

// Narrows the list to the words the index proposes, adds those that are always checked, and leaves
// the real search to runLoop.
bool FilterHelper::IsStFilter(std::string& input, bool isReplace) {
    if (input.empty()) return false;
    // Kept between calls, so that a call allocates nothing once the list is indexed.
    thread_local std::vector<std::uint32_t> candidates;
    // The vector still holds the positions of this thread's previous call.
    candidates.clear();
    Index().Candidates(input, candidates);
    if (!alwaysChecked_.empty()) {
        const std::size_t found = candidates.size();
        candidates.insert(candidates.end(), alwaysChecked_.begin(), alwaysChecked_.end());
        // Both parts must be sorted: the merge relies on it, and runLoop must see the words in
        // list order. Candidates {2, 5} and always checked {3, 5} merge to {2, 3, 5, 5}, and the
        // erase below leaves {2, 3, 5}.
        std::inplace_merge(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(found), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    }
    return runLoop(input, isReplace, candidates.data(), candidates.size());
}

// Masks by pattern instead of by word. As FilterSt has ".*" on both sides of the words, a match
// takes in the whole line: with the word "bad", "a bad day" becomes "**", and lines without a
// forbidden word stay as they are.
bool FilterHelper::IsStFilterByRegex(std::string& input) {
    if (input.empty()) return false;
    // The same pattern text always compiles to the same expression, so it is compiled once and kept until
    // FilterSt changes.
    if (!compiled_ || compiled_->pattern != FilterSt) {
        // Filled completely before it replaces `compiled_`: if the pattern does not compile, the
        // earlier expression stays in place, and the next call finds the texts still different and
        // compiles again.
        auto fresh = std::make_unique<Compiled>();
        fresh->code = compile(FilterSt, "FilterHelper.IsStFilterByRegex");
        fresh->pattern = FilterSt;
        compiled_ = std::move(fresh);
    }
    const pcre2_code* code = compiled_->code;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    static const PCRE2_SPTR mask = reinterpret_cast<PCRE2_SPTR>("**");
    std::string out(input.size() + 64, '\0');
    PCRE2_SIZE length = out.size();
    // With the overflow option, a buffer that is too small makes the call put the required size,
    // terminating zero included, into `length`.
    const uint32_t options = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
    int rc = pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(input.data()), input.size(), 0, options, data, nullptr,
                              mask, 2, reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
    // Masking lengthens a line of one character, so many short lines can outgrow the 64 spare
    // bytes. A hundred lines of a forbidden "a" are 199 bytes, giving a buffer of 263, but the
    // result needs 299 and a zero: the second call runs with 300.
    if (rc == PCRE2_ERROR_NOMEMORY) {
        out.resize(length);
        rc = pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(input.data()), input.size(), 0, options, data, nullptr,
                              mask, 2, reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
    }
    pcre2_match_data_free(data);
    if (rc < 0) throw core::Error("FilterHelper.IsStFilterByRegex: masking failed: " + pcreMessage(rc));
    // On success `length` is the size of the result without the zero; this cuts off the unused
    // rest of the buffer.
    out.resize(length);
    input = std::move(out);
    return matches(code, input);
}

// Looks for each symbol as a byte sequence anywhere in the text, so one space is enough for true.
// An empty entry in SymbolStrList would match every input.
bool FilterHelper::IsFilterSymbol(const std::string& input) const {
    for (const std::string& s : SymbolStrList)
        if (input.find(s) != std::string::npos) return true;
    return false;
}

bool FilterHelper::InputIsAllLetter(const std::string& input) const { return matches(rex, input); }

std::vector<std::string> FilterHelper::splitByStr(const std::string& orgString, const std::string& splitStr) {
    if (splitStr.empty()) throw core::Error("FilterHelper.splitByStr: the separator is empty");
    std::string s = orgString;
    // These characters go before the split, so a list written as ["a","b"] and split at "," gives
    // a and b. A separator that contains one of them would no longer be found.
    for (const char* remove : {"\\", "\"", "[", "]"}) s = replaceAll(s, remove, "");
    s = replaceAll(s, splitStr, kSplitMark);
    std::vector<std::string> pieces;
    // The word null and a text with nothing left give an empty list, not a list of one piece.
    if (s == "null" || s.empty()) return pieces;
    std::size_t from = 0;
    for (std::size_t at = s.find(kSplitMark); at != std::string::npos; at = s.find(kSplitMark, from)) {
        pieces.push_back(s.substr(from, at - from));
        from = at + kSplitMark.size();
    }
    // The piece after the last mark, or the whole text when there is none. Empty pieces are kept:
    // "a,,b" split at "," gives three.
    pieces.push_back(s.substr(from));
    return pieces;
}

// Removes each end at most once and independently of the other: "((a))" becomes "(a)", and "(a"
// becomes "a". The end is tested on the already shortened text, so a single character cannot count
// as both.
std::string FilterHelper::RemoveStratEnd(const std::string& s, const std::string& removeS, const std::string& removeE) {
    std::string out = s;
    if (out.compare(0, removeS.size(), removeS) == 0) out.erase(0, removeS.size());
    if (out.size() >= removeE.size() && out.compare(out.size() - removeE.size(), removeE.size(), removeE) == 0)
        out.erase(out.size() - removeE.size());
    return out;
}

} // namespace hearth::net

namespace hearth::res {
bool Util::IsStFilter(const std::optional<std::string>& input) {
    if (!input) return false; // no text holds no forbidden word
    std::string copy = *input; // scripts get only the answer: nothing is masked in their text
    return net::FilterHelper::Manager().IsStFilter(copy, false);
}
} // namespace hearth::res

namespace hearth::net {

// The wrappers return a pair, the answer and the text after the call. An absent text gives false
// and nil without reaching the filter, whose methods need a real string to change.
static const core::Registration registration([](core::TypeRegistry& r) {
    // No script binding of its own: scripts reach the filter by class name (or through Util.IsStFilter). The
    // text given by reference comes back as a second result.
    core::ClassBuilder<FilterHelper>(r, "FilterHelper")
        .reflectionOnly()
        .staticMethod("Manager", +[] { return &FilterHelper::Manager(); })
        .method("Init", &FilterHelper::Init)
        .method("IsStFilter",
                +[](FilterHelper& f, std::optional<std::string> input, bool isReplace) {
                    if (!input) return core::Results{std::make_shared<core::Values>(core::Values{false, core::Value()})};
                    const bool hit = f.IsStFilter(*input, isReplace);
                    return core::Results{std::make_shared<core::Values>(core::Values{hit, *input})};
                })
        .method("IsStFilterByRegex",
                +[](FilterHelper& f, std::optional<std::string> input) {
                    if (!input) return core::Results{std::make_shared<core::Values>(core::Values{false, core::Value()})};
                    const bool hit = f.IsStFilterByRegex(*input);
                    return core::Results{std::make_shared<core::Values>(core::Values{hit, *input})};
                })
        .method("IsFilterSymbol", &FilterHelper::IsFilterSymbol)
        .method("InputIsAllLetter", &FilterHelper::InputIsAllLetter)
        .method("RemoveStratEnd", +[](FilterHelper&, const std::string& s, const std::string& a, const std::string& b) {
            return FilterHelper::RemoveStratEnd(s, a, b);
        })
        .staticMethod("splitByStr", &FilterHelper::splitByStr)
        .field("FilterSt", &FilterHelper::FilterSt)
        .field("SymbolStrList", &FilterHelper::SymbolStrList)
        .property("FilterStList", &FilterHelper::FilterStList, &FilterHelper::SetFilterStList);

    core::ClassBuilder<res::Util>(r, "Util").staticMethod("IsStFilter", &res::Util::IsStFilter);
});

} // namespace hearth::net
