// The rules of a Re-Pair grammar as the index dictionary stores them: a
// forest of binary trees in preorder.  A rule gets a tree of its own when
// the sequence uses it or when more than one place uses it; a rule used
// exactly once, inside another rule, is written inline in that rule's tree;
// unused rules are dropped.  Shape bit 1 is an internal node, 0 a leaf;
// every leaf carries a terminal (a gap) or the symbol of a tree, which is
// maxTerminal + 1 + the position where that tree starts.
#ifndef TOOLS_REPAIR_RULE_FOREST_H
#define TOOLS_REPAIR_RULE_FOREST_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/repair/grammar_files.h"

namespace repair {

struct RuleForest {
    uint32_t maxTerminal = 0;        // largest gap
    uint64_t positions = 0;          // shape bits (P)
    uint64_t trees = 0;
    uint64_t internalNodes = 0;      // rules kept
    // P bits in (P + 1) / 32 + 1 words: room for the unused last bit that
    // the stored bit vector of P + 1 bits carries.
    std::vector<uint32_t> shape;
    std::vector<uint32_t> leaves;    // leaf symbols in preorder

    // Builds the forest of `g`, whose terminals are gaps (at least 1) and
    // whose sequence may hold negative separators.  Throws a ToolError
    // naming `rulesPath` or `sequencePath` for a gap of 0, a separator
    // inside a rule, or a dictionary that 32-bit symbols cannot address.
    RuleForest(const Grammar& g, const std::string& rulesPath, const std::string& sequencePath);

    // The dictionary symbol of a grammar symbol used by the sequence.
    uint32_t symbolOf(int32_t s) const {
        return s < alphabet_ ? static_cast<uint32_t>(s)
                             : maxTerminal + 1 + position_[std::size_t(int64_t(s) - alphabet_)];
    }

private:
    int32_t alphabet_;
    std::vector<uint32_t> position_;  // per rule with a tree: where it starts
};

}  // namespace repair

#endif
