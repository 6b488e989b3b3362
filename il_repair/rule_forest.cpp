/*
 * Checks a preorder forest of binary rule trees and fills a RuleTable with each rule's skip sum
 * and gap count. analyse makes three passes. Right to left, it pairs each rule node with the two
 * subtrees after it and records where every subtree ends. Left to right, it checks each leaf
 * symbol and stores it in sums. Last, it sums every rule node through Analysis::sumFrom, whose
 * explicit stack and per-position states sum each rule once, after the rules its children name.
 */
#include "il_repair/rule_forest.h"

#include "il_repair/packed_array.h"

namespace repair_forest {

namespace {

using repair_packed::bit;

// kOpen marks a rule whose dependencies are still being summed; kDone marks one whose sums, gaps
// and nesting are final.
enum State : uint8_t { kUnseen, kOpen, kDone };

struct Analysis {
    const unsigned int* shape;
    unsigned int P;
    unsigned int maxTerminal;
    RuleTable* out;
    std::vector<uint32_t> end;      // one past the last position of each subtree
    std::vector<uint32_t> nesting;  // rule links below each rule
    std::vector<uint8_t> state;

    // The rule a child stands for: itself when it is a rule node, the rule
    // its symbol names when it is a leaf rule; P for a gap.
    unsigned int ruleOf(unsigned int child) const {
        // A 1 bit is a rule node standing as a child. A leaf symbol above maxTerminal names the
        // rule at position symbol - maxTerminal - 1, so with maxTerminal 10 the symbol 14 names
        // position 3.
        if (bit(shape, child)) return child;
        const uint32_t s = out->sums[child];
        return s > maxTerminal ? s - maxTerminal - 1 : P;
    }

    std::string sumRule(unsigned int q) {
        uint64_t sum = 0, gaps = 0;
        uint32_t depth = 0;
        // The left child starts right after q, and the right child starts where the left subtree
        // ends.
        const unsigned int children[2] = {q + 1, end[q + 1]};
        for (unsigned int child : children) {
            const unsigned int rule = ruleOf(child);
            if (rule == P) {
                sum += out->sums[child];
                gaps += 1;
                continue;
            }
            sum += out->sums[rule];
            gaps += out->gaps[rule];
            // Only a rule reached through a leaf adds a link, which is what kMaxRuleNesting
            // limits; an inline rule node keeps its child's nesting.
            const uint32_t below = nesting[rule] + (rule == child ? 0 : 1);
            if (below > depth) depth = below;
        }
        if (sum > UINT32_MAX)
            return "the rule at position " + std::to_string(q) + " sums its gaps beyond 32 bits";
        if (depth > kMaxRuleNesting)
            return "rules nest more than " + std::to_string(kMaxRuleNesting) + " deep";
        out->sums[q] = static_cast<uint32_t>(sum);
        out->gaps[q] = gaps;
        nesting[q] = depth;
        return "";
    }

    // Sums the rule at `root` after everything it depends on, with an
    // explicit stack so that long chains of rules cannot exhaust the
    // call stack.
    std::string sumFrom(unsigned int root) {
        std::vector<unsigned int> stack{root};
        while (!stack.empty()) {
            const unsigned int q = stack.back();
            if (state[q] == kDone) {
                stack.pop_back();
                continue;
            }
            // On this second visit every rule this one names is done, so sumRule can read their
            // results.
            if (state[q] == kOpen) {
                std::string problem = sumRule(q);
                if (!problem.empty()) return problem;
                state[q] = kDone;
                stack.pop_back();
                continue;
            }
            state[q] = kOpen;
            for (unsigned int child : {q + 1, end[q + 1]}) {
                const unsigned int rule = ruleOf(child);
                if (rule == P) continue;
                // An open rule is still waiting on the chain that led here, so naming it again
                // closes a cycle.
                if (state[rule] == kOpen)
                    return "the rule at position " + std::to_string(rule) + " refers to itself";
                if (state[rule] == kUnseen) stack.push_back(rule);
            }
        }
        return "";
    }
};

}  // namespace

std::string analyse(const unsigned int* shape, unsigned int P, const unsigned int* leaves,
                    uint64_t leafCount, unsigned int maxTerminal, RuleTable* out) {
    Analysis a{shape, P, maxTerminal, out, {}, {}, {}};
    out->sums.assign(P, 0);
    out->gaps.assign(P, 0);
    a.end.assign(P, 0);

    // Right to left, each rule node takes the two subtrees that follow it.
    std::vector<uint32_t> ends;
    uint64_t leafPositions = 0;
    // ends holds the end of each complete subtree to the right, with the nearest on top. A rule
    // node pops its left child's end and keeps the right child's end, which is also its own. For
    // shape 1 0 0, the leaves push 3 then 2, and position 0 pops 2 and takes end 3.
    for (unsigned int q = P; q-- > 0;) {
        if (bit(shape, q)) {
            if (ends.size() < 2)
                return "the rule at position " + std::to_string(q) + " lacks a child";
            ends.pop_back();
            a.end[q] = ends.back();
        } else {
            a.end[q] = q + 1;
            ends.push_back(q + 1);
            ++leafPositions;
        }
    }
    if (leafPositions != leafCount)
        return "it holds " + std::to_string(leafCount) + " leaf symbols for " +
               std::to_string(leafPositions) + " leaves of its shape";

    uint64_t j = 0;
    for (unsigned int q = 0; q < P; ++q) {
        if (bit(shape, q)) continue;
        const uint32_t s = leaves[j++];
        // Symbol 0 is neither a gap nor a rule.
        if (s == 0) return "the leaf at position " + std::to_string(q) + " holds the symbol 0";
        if (s > maxTerminal) {
            const uint64_t target = static_cast<uint64_t>(s) - maxTerminal - 1;
            // The only check is that the target position is a rule node.
            if (target >= P || !bit(shape, static_cast<unsigned int>(target)))
                return "the leaf at position " + std::to_string(q) + " names symbol " +
                       std::to_string(s) + ", which starts no rule";
        }
        out->sums[q] = s;
    }

    a.nesting.assign(P, 0);
    a.state.assign(P, kUnseen);
    for (unsigned int q = 0; q < P; ++q) {
        if (!bit(shape, q) || a.state[q] == kDone) continue;
        std::string problem = a.sumFrom(q);
        if (!problem.empty()) return problem;
    }
    return "";
}

}  // namespace repair_forest
