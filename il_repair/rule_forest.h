// The dictionary forest checked and summed at load time.
//
// The shape bitmap holds binary rule trees in preorder (1 = rule, 0 = leaf)
// and each leaf carries a symbol: a gap (1 .. maxTerminal) or a rule,
// maxTerminal + 1 + the position where that rule's tree starts.  The
// analysis checks that the shape splits into whole trees, that there is
// one symbol per leaf, that every leaf rule points at the root of a tree,
// that no rule refers back to itself, and that every skip sum fits 32 bits;
// it computes each rule's skip sum and its number of gaps without
// expanding any rule more than once.
#ifndef IL_REPAIR_RULE_FOREST_H
#define IL_REPAIR_RULE_FOREST_H

#include <cstdint>
#include <string>
#include <vector>

namespace repair_forest {

// Deepest chain of rules reached through leaves that the loader accepts;
// the expansions recurse once per link.
constexpr unsigned int kMaxRuleNesting = 20000;

struct RuleTable {
    // Per position: the skip sum at a rule, the leaf's symbol at a leaf.
    std::vector<uint32_t> sums;
    // Per position: the number of gaps a rule expands to (0 at a leaf).
    std::vector<uint64_t> gaps;
};

// Analyses the P positions of `shape` with its `leafCount` leaf symbols.
// Returns an empty string, or why the forest cannot be used.
std::string analyse(const unsigned int* shape, unsigned int P, const unsigned int* leaves,
                    uint64_t leafCount, unsigned int maxTerminal, RuleTable* out);

}  // namespace repair_forest

#endif
