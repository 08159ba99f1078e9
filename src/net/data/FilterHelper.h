#pragma once
// The forbidden-word filter. The words come from the text asset "default" of the bundle "config", written as
// a regular-expression alternation of parenthesised words, (w1)|(w2)|(w3); the filter keeps it both as one
// pattern (FilterSt) and as a plain list (FilterStList, with backslashes, double quotes and square brackets
// removed). Scripts ask through the utility service's IsStFilter; the rest is reachable by class name.
//
// IsStFilter follows the word-by-word loop (IsStFilterPlain) exactly, but runs it only over the words that
// can match: those that occur in the input (found in one pass by FilterWordIndex), every word holding "*"
// (masking inserts "**", which may complete such a word), and every empty word (which the loop rejects). A
// word outside those cannot occur in the input nor in any masking of it, so the answers are the same. The
// index is built on the first IsStFilter call after the list was loaded or replaced: for 10,000 words about
// 1.6 MB and 10 ms on a desktop core (bench/net/data/FilterBench.cpp measures both).
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"

namespace hearth::net {

class FilterWordIndex;

class FilterHelper : public core::Object {
public:
    // The single instance, made on first use. When making it fails (the word list is not available), nothing
    // is kept and the next call tries again.
    static FilterHelper& Manager();
    static inline std::shared_ptr<FilterHelper> instance;

    // Runs Init (which reads the word list) and builds the letter-test pattern.
    FilterHelper();
    ~FilterHelper() override;

    // Loads the word list and fills FilterSt, FilterStList and SymbolStrList. core::Error when the asset is
    // not available.
    void Init();
    // Fills the lists from a list text as the asset holds it (what Init does with the asset's text).
    void InitFromText(const std::string& text);

    // True when input contains a word of the list; with isReplace every occurrence of every word is masked in
    // input, word after word in list order, each with exactly "**". core::Error when the loop reaches an empty
    // word with a non-empty input.
    bool IsStFilter(std::string& input, bool isReplace);
    // The same loop over every word of the list: the reference the indexed form is checked against.
    bool IsStFilterPlain(std::string& input, bool isReplace) const;
    // Masks every match of the pattern FilterSt in input with "**" (a line holding a word collapses to "**"),
    // then tells whether the pattern matches the masked text. core::Error when the pattern does not compile.
    bool IsStFilterByRegex(std::string& input);
    // True when input contains any of the 33 symbols of SymbolStrList.
    bool IsFilterSymbol(const std::string& input) const;
    // Whether the letter-test pattern "^[a-z]*|[A-Z]*$" finds a match; its first alternative matches the empty
    // text at the start, so every text does.
    bool InputIsAllLetter(const std::string& input) const;

    // Removes every backslash, double quote, "[" and "]", then splits at every splitStr; "null" or the empty
    // text give an empty list, and empty pieces stay.
    static std::vector<std::string> splitByStr(const std::string& orgString, const std::string& splitStr);
    // Removes one removeS from the start when s starts with it, then one removeE from the end when the
    // result ends with it.
    static std::string RemoveStratEnd(const std::string& s, const std::string& removeS, const std::string& removeE);

    std::string FilterSt;
    std::vector<std::string> SymbolStrList;
    const std::vector<std::string>& FilterStList() const { return words_; }
    // Replaces the word list (the index is rebuilt on next use).
    void SetFilterStList(std::vector<std::string> words);

    // Words the candidate picker cannot see: those holding "*" and the empty ones, in list order.
    const std::vector<std::uint32_t>& AlwaysCheckedWords() const { return alwaysChecked_; }
    // The candidate index, built now if it is not (for measuring its cost).
    const FilterWordIndex& Index();

private:
    void listChanged();
    bool runLoop(std::string& input, bool isReplace, const std::uint32_t* words, std::size_t count) const;

    std::vector<std::string> words_;
    std::vector<std::uint32_t> alwaysChecked_;
    std::unique_ptr<FilterWordIndex> index_;
    // The compiled form of FilterSt, kept while FilterSt stays the same text.
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

} // namespace hearth::net
