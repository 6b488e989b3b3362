// The two files of a Re-Pair compressed integer sequence X, as vornex reads
// them: X.R holds the alphabet size and then the rules as (left, right)
// pairs, X.C the compressed sequence; all signed 32-bit.  A symbol s below
// the alphabet size is a terminal, any other is the rule s - alphabet.
#ifndef TOOLS_REPAIR_GRAMMAR_FILES_H
#define TOOLS_REPAIR_GRAMMAR_FILES_H

#include <cstdint>
#include <string>
#include <vector>

namespace repair {

class RePairEngine;

// Writes the engine's result to the two files (committed together).
void writeGrammar(const RePairEngine& engine, const std::string& rulesPath,
                  const std::string& sequencePath);

struct Grammar {
    int32_t alphabet = 0;
    std::vector<int32_t> rules;     // two symbols per rule
    std::vector<int32_t> sequence;

    uint64_t ruleCount() const { return rules.size() / 2; }
    bool isRule(int32_t s) const { return s >= alphabet; }
    std::size_t ruleOf(int32_t s) const { return std::size_t(int64_t(s) - alphabet); }

    // Reads both files.  Throws a ToolError naming the file when one is
    // missing or short, when a rule refers to itself or to a later rule, or
    // when a symbol names no rule.
    static Grammar read(const std::string& rulesPath, const std::string& sequencePath);

    // Number of terminals each rule expands to; UINT64_MAX stands for that
    // many or more (a few dozen rules can double their way past 2^64).
    std::vector<uint64_t> expansionLengths() const;
    // Appends the expansion, terminal by terminal, to `out`; stops and
    // returns false as soon as more than `limit` terminals would be written
    // (a damaged grammar can expand beyond any memory).
    bool expand(std::vector<int32_t>& out, uint64_t limit) const;
};

}  // namespace repair

#endif
