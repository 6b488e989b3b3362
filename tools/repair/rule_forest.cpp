/*
 * Builds the index dictionary's rule forest from a grammar in four passes over the rules. First it
 * checks every rule symbol and sequence terminal, tracking the largest gap. Then it counts each
 * rule's uses, which decides whether the rule gets its own tree or is inlined. Next it sizes every
 * rule's tree and gives each kept tree its start position. Last, an explicit stack walks each tree
 * in preorder, setting shape bits and collecting leaves.
 */
#include "tools/repair/rule_forest.h"

#include <algorithm>

#include "tools/repair/tool_main.h"

namespace repair {

RuleForest::RuleForest(const Grammar& g, const std::string& rulesPath,
                       const std::string& sequencePath)
    : alphabet_(g.alphabet), position_(g.ruleCount(), 0) {
    const std::size_t rules = g.ruleCount();
    auto checkTerminal = [&](int32_t s, const std::string& path) {
        // A gap of 0 is rejected because terminals are gaps of at least 1; each accepted terminal
        // may raise maxTerminal.
        if (s == 0) throw ToolError(format("%s is malformed: it holds a gap of 0", path.c_str()));
        maxTerminal = std::max(maxTerminal, static_cast<uint32_t>(s));
    };
    for (int32_t s : g.rules) {
        if (s < 0)
            throw ToolError(format("%s is malformed: a rule holds the list separator %d",
                                   rulesPath.c_str(), s));
        if (!g.isRule(s)) checkTerminal(s, rulesPath);
    }
    // Uses of every rule: from the sequence, and in all (counted up to 2).
    std::vector<uint8_t> usedBySequence(rules, 0), uses(rules, 0);
    for (int32_t s : g.sequence) {
        if (s < 0) continue;
        if (g.isRule(s)) {
            usedBySequence[g.ruleOf(s)] = 1;
            // A sequence use sets the count straight to 2, so the increments below leave it there.
            uses[g.ruleOf(s)] = 2;
        } else {
            checkTerminal(s, sequencePath);
        }
    }
    // Each use inside another rule adds one, stopping at 2 so the byte never overflows. A rule
    // used once inside a rule ends at 1 and is inlined. An unused rule ends at 0 and is never laid
    // out.
    for (int32_t s : g.rules)
        if (g.isRule(s) && uses[g.ruleOf(s)] < 2) ++uses[g.ruleOf(s)];
    auto ownTree = [&](std::size_t r) { return usedBySequence[r] || uses[r] >= 2; };
    auto inlined = [&](int32_t s) { return g.isRule(s) && !ownTree(g.ruleOf(s)); };

    // Internal nodes of each rule's tree with its inline rules; children
    // precede their rules, so one pass suffices.
    std::vector<uint32_t> internal(rules, 0);
    for (std::size_t r = 0; r < rules; ++r) {
        // The 1 is the rule's own node; each inlined child adds its whole internal count, so two
        // inlined children of 1 each give 3.
        uint64_t count = 1;
        for (int32_t child : {g.rules[2 * r], g.rules[2 * r + 1]})
            if (inlined(child)) count += internal[g.ruleOf(child)];
        // Keeping the count within 31 bits lets 2 * count + 1 fit 32 bits.
        if (count > 0x7FFFFFFFu)
            throw ToolError(format("rule %zu of %s is too deep to store", r, rulesPath.c_str()));
        internal[r] = static_cast<uint32_t>(count);
    }
    for (std::size_t r = 0; r < rules; ++r) {
        if (!ownTree(r)) continue;
        position_[r] = static_cast<uint32_t>(positions);
        // A binary tree with i internal nodes has i + 1 leaves, so 2i + 1 positions in all; i = 3
        // gives 7.
        positions += 2 * uint64_t(internal[r]) + 1;
        internalNodes += internal[r];
        ++trees;
        // symbolOf adds maxTerminal + 1 to a start position, so this bound keeps every tree symbol
        // below 0xFFFFFFFF.
        if (uint64_t(maxTerminal) + positions + 2 > 0xFFFFFFFFull)
            throw ToolError(format("the rules of %s are too many for 32-bit symbols",
                                   rulesPath.c_str()));
    }

    // The trees in preorder: the root and inline rules are internal nodes,
    // terminals and rules with trees of their own are leaves.
    shape.assign((positions + 1) / 32 + 1, 0);
    // Every position that is not an internal node is a leaf.
    leaves.reserve(positions - internalNodes);
    std::vector<int32_t> stack;
    uint64_t bit = 0;
    for (std::size_t r = 0; r < rules; ++r) {
        if (!ownTree(r)) continue;
        stack.push_back(g.alphabet + static_cast<int32_t>(r));
        // The root is expanded even though its rule has a tree of its own, which would otherwise
        // make it a leaf.
        bool root = true;
        while (!stack.empty()) {
            const int32_t s = stack.back();
            stack.pop_back();
            if (root || inlined(s)) {
                shape[bit / 32] |= 1u << (bit % 32);
                // The right child is pushed first so the left one is popped first, giving
                // preorder.
                stack.push_back(g.rules[2 * g.ruleOf(s) + 1]);
                stack.push_back(g.rules[2 * g.ruleOf(s)]);
                root = false;
            } else {
                // A tree symbol may point to a later tree; every position_ was set in the loop
                // above.
                leaves.push_back(symbolOf(s));
            }
            // Leaves advance the bit too and keep the 0 that assign put there.
            ++bit;
        }
    }
}

}  // namespace repair
