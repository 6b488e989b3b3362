/*
 * Writes and reads a Re-Pair grammar as two files, the rules file and the compressed sequence
 * file. Grammar::read checks that every rule refers only to terminals or earlier rules, and that
 * every sequence symbol names a terminal or a rule. That ordering lets expansionLengths compute
 * all lengths in one forward pass and lets expand unfold rules with a stack.
 */
#include "tools/repair/grammar_files.h"

#include "tools/repair/files.h"
#include "tools/repair/repair_engine.h"
#include "tools/repair/tool_main.h"

namespace repair {

void writeGrammar(const RePairEngine& engine, const std::string& rulesPath,
                  const std::string& sequencePath) {
    // Neither file is committed until both are fully written, so an exception part way through
    // leaves only partial files, and OutputFile removes those.
    OutputFile rules(rulesPath);
    rules.put(engine.alphabet());
    rules.putAll(engine.rules());
    OutputFile sequence(sequencePath);
    std::vector<int32_t> buffer;
    // Symbols are flushed in blocks of 65536 values rather than one write each.
    buffer.reserve(1 << 16);
    engine.forEachSymbol([&](int32_t s) {
        buffer.push_back(s);
        if (buffer.size() == buffer.capacity()) {
            sequence.putAll(buffer);
            buffer.clear();
        }
    });
    sequence.putAll(buffer);
    rules.commit();
    sequence.commit();
}

Grammar Grammar::read(const std::string& rulesPath, const std::string& sequencePath) {
    Grammar g;
    std::vector<int32_t> r = readIntsAllowingTail(rulesPath);
    if (r.empty())
        throw ToolError(format("%s is short: it lacks the alphabet size", rulesPath.c_str()));
    g.alphabet = r[0];
    r.erase(r.begin());
    if (r.size() % 2 != 0) r.pop_back();  // a trailing half pair is not a rule
    g.rules = std::move(r);
    // Rule symbols run from alphabet to limit - 1, so limit may be at most 2^31 for them all to
    // fit int32.
    const int64_t limit = int64_t(g.alphabet) + int64_t(g.ruleCount());
    if (limit > INT32_MAX + int64_t(1))
        throw ToolError(format("%s is malformed: %llu rules do not fit 32-bit symbols",
                               rulesPath.c_str(), static_cast<unsigned long long>(g.ruleCount())));
    // Entry k belongs to rule k/2, which may use symbols below alphabet + k/2; with alphabet 5,
    // rule 0 may use 0..4 and rule 1 may use 0..5.
    for (std::size_t k = 0; k < g.rules.size(); ++k)
        if (int64_t(g.rules[k]) >= int64_t(g.alphabet) + int64_t(k / 2))
            throw ToolError(format("%s is malformed: rule %zu refers to symbol %d, which is not an "
                                   "earlier rule",
                                   rulesPath.c_str(), k / 2, g.rules[k]));
    g.sequence = readInts(sequencePath);
    for (std::size_t k = 0; k < g.sequence.size(); ++k)
        if (int64_t(g.sequence[k]) >= limit)
            throw ToolError(format("%s is malformed: symbol %d at position %zu names no rule",
                                   sequencePath.c_str(), g.sequence[k], k));
    return g;
}

std::vector<uint64_t> Grammar::expansionLengths() const {
    std::vector<uint64_t> len(ruleCount());
    auto of = [&](int32_t s) { return isRule(s) ? len[ruleOf(s)] : uint64_t(1); };
    // Children are always earlier rules, so their lengths are already known; with alphabet 5 and
    // rules (2,3),(5,5), this gives lengths 2 and 4.
    for (std::size_t r = 0; r < len.size(); ++r) {
        const uint64_t left = of(rules[2 * r]), right = of(rules[2 * r + 1]);
        len[r] = left > UINT64_MAX - right ? UINT64_MAX : left + right;
    }
    return len;
}

bool Grammar::expand(std::vector<int32_t>& out, uint64_t limit) const {
    std::vector<int32_t> stack;
    // The limit counts only what this call appends, not what `out` already held.
    const uint64_t end = out.size() + limit;
    for (int32_t s : sequence) {
        stack.push_back(s);
        while (!stack.empty()) {
            int32_t x = stack.back();
            stack.pop_back();
            // Descends along left children, stacking each right child so it is emitted after the
            // left subtree.
            while (isRule(x)) {
                stack.push_back(rules[2 * ruleOf(x) + 1]);
                x = rules[2 * ruleOf(x)];
            }
            if (out.size() >= end) return false;
            out.push_back(x);
        }
    }
    return true;
}

}  // namespace repair
