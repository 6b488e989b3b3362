// Last build step of a Re-Pair index: turns the rules and the compressed gap
// sequence into the dictionary (.cdict) and sequence (.crp) files, and
// removes the intermediate files.
//
// The dictionary is a forest of binary trees in preorder: a rule gets a
// tree of its own when the sequence uses it or when more than one place
// uses it; a rule used exactly once, inside another rule, is written inline
// in that rule's tree.  Shape bit 1 is an internal node, 0 a leaf; every
// leaf carries a terminal (a gap) or the symbol of a tree, which is
// maxTerminal + 1 + the position where that tree starts.
#include <algorithm>
#include <cstdio>

#include "succinct/bitrankw32int.h"
#include "tools/repair/files.h"
#include "tools/repair/grammar_files.h"
#include "tools/repair/index_files.h"
#include "tools/repair/tool_main.h"

using namespace repair;

namespace {

const ToolSpec kSpec = {
    "repair_compress_dictionary", "<base name>",
    "Writes <base name>.cdict and <base name>.crp from the Re-Pair result of\n"
    "repair_build_index (<base name>.repair.seq.R and .C) and the list boundaries\n"
    "of repair_convert (<base name>.ptr.ulongs), then removes the intermediate\n"
    "files.  The index is complete afterwards.\n",
    1, 1};

constexpr uint32_t kRankFactor = 20;

unsigned bitLength(uint64_t x) { return x == 0 ? 0 : 64 - __builtin_clzll(x); }

struct ListBounds {
    uint32_t numLists = 0;
    uint64_t total = 0;             // gaps of all grammar lists
    std::vector<uint64_t> starts;   // numLists + 1 entries
};

ListBounds readBounds(const std::string& path) {
    FILE* in = openForReading(path);
    ListBounds b;
    try {
        uint32_t kept = 0;
        readExact(in, &kept, 4, 1, path, "its header");
        readExact(in, &b.numLists, 4, 1, path, "its header");
        readExact(in, &b.total, 8, 1, path, "its header");
        b.starts.resize(uint64_t(b.numLists) + 1);
        readExact(in, b.starts.data(), 8, b.starts.size(), path, "the list starts");
    } catch (...) {
        std::fclose(in);
        throw;
    }
    std::fclose(in);
    return b;
}

// Packs values of `width` bits, least significant bit first, into 32-bit words.
class PackedWriter {
public:
    PackedWriter(uint64_t count, unsigned width) : words_(count * width / 32 + 1, 0), width_(width) {}
    void push(uint64_t value) {
        const uint64_t bit = pos_ * width_;
        const uint64_t word = bit / 32;
        const unsigned shift = bit % 32;
        words_[word] |= static_cast<uint32_t>(value << shift);
        if (shift + width_ > 32) words_[word + 1] |= static_cast<uint32_t>(value >> (32 - shift));
        ++pos_;
    }
    const std::vector<uint32_t>& words() const { return words_; }

private:
    std::vector<uint32_t> words_;
    unsigned width_;
    uint64_t pos_ = 0;
};

void compressDictionary(const std::vector<std::string>& args) {
    const IndexFiles files(args[0]);
    const Grammar g = Grammar::read(files.gapRules(), files.gapSequence());
    const ListBounds bounds = readBounds(files.pointers());
    const std::size_t rules = g.ruleCount();

    // Terminals are gaps, at least 1; separators only in the sequence.
    int32_t maxTerminal = 0;
    auto checkTerminal = [&](int32_t s, const std::string& path) {
        if (s == 0) throw ToolError(format("%s is malformed: it holds a gap of 0", path.c_str()));
        maxTerminal = std::max(maxTerminal, s);
    };
    for (int32_t s : g.rules) {
        if (s < 0)
            throw ToolError(format("%s is malformed: a rule holds the list separator %d",
                                   files.gapRules().c_str(), s));
        if (!g.isRule(s)) checkTerminal(s, files.gapRules());
    }
    std::vector<uint32_t> usesInSequence(rules, 0), uses(rules, 0);
    for (int32_t s : g.sequence) {
        if (s < 0) continue;
        if (g.isRule(s)) {
            usesInSequence[g.ruleOf(s)] = 1;
            ++uses[g.ruleOf(s)];
        } else {
            checkTerminal(s, files.gapSequence());
        }
    }
    for (int32_t s : g.rules)
        if (g.isRule(s) && uses[g.ruleOf(s)] < 2) ++uses[g.ruleOf(s)];

    // A rule has a tree of its own when it is used from the sequence or
    // from several places; unused rules are dropped.
    auto ownTree = [&](std::size_t r) { return usesInSequence[r] || uses[r] >= 2; };
    auto inlined = [&](int32_t s) { return g.isRule(s) && !ownTree(g.ruleOf(s)); };
    std::vector<uint32_t> internal(rules, 0);  // internal nodes of the rule's inline tree
    for (std::size_t r = 0; r < rules; ++r) {
        uint64_t count = 1;
        for (int32_t child : {g.rules[2 * r], g.rules[2 * r + 1]})
            if (inlined(child)) count += internal[g.ruleOf(child)];
        if (count > 0x7FFFFFFFu)
            throw ToolError(format("rule %zu of %s is too deep to store", r, files.gapRules().c_str()));
        internal[r] = static_cast<uint32_t>(count);
    }
    std::vector<uint32_t> position(rules, 0);
    uint64_t shapeBits = 0, trees = 0, internalNodes = 0;
    for (std::size_t r = 0; r < rules; ++r) {
        if (!ownTree(r)) continue;
        position[r] = static_cast<uint32_t>(shapeBits);
        shapeBits += 2 * uint64_t(internal[r]) + 1;
        internalNodes += internal[r];
        ++trees;
        if (uint64_t(maxTerminal) + shapeBits + 2 > 0xFFFFFFFFull)
            throw ToolError("the dictionary is too large for 32-bit symbols");
    }
    auto symbolOf = [&](int32_t s) -> uint32_t {
        if (!g.isRule(s)) return static_cast<uint32_t>(s);
        return static_cast<uint32_t>(maxTerminal) + 1 + position[g.ruleOf(s)];
    };

    // The forest in preorder.
    const uint32_t nB = static_cast<uint32_t>(shapeBits + 1);  // the last bit is not used
    unsigned int* shape = new unsigned int[nB / 32 + 1]();
    BitRankW32Int shapeRank(shape, nB, true, kRankFactor);  // owns `shape` from here on
    std::vector<uint32_t> leaves;
    leaves.reserve(shapeBits - internalNodes);
    std::vector<int32_t> stack;
    uint64_t bit = 0;
    for (std::size_t r = 0; r < rules; ++r) {
        if (!ownTree(r)) continue;
        stack.push_back(g.alphabet + static_cast<int32_t>(r));
        bool root = true;
        while (!stack.empty()) {
            const int32_t s = stack.back();
            stack.pop_back();
            if (root || inlined(s)) {
                shape[bit / 32] |= 1u << (bit % 32);
                stack.push_back(g.rules[2 * g.ruleOf(s) + 1]);
                stack.push_back(g.rules[2 * g.ruleOf(s)]);
                root = false;
            } else {
                leaves.push_back(symbolOf(s));
            }
            ++bit;
        }
    }
    shapeRank.BuildRank();  // the directory over the bits just set

    // The sequence without separators, and where each symbol's gaps begin.
    const std::vector<uint64_t> lengths = g.expansionLengths();
    std::vector<uint64_t> offsets;
    offsets.reserve(g.sequence.size() + 1);
    uint64_t offset = 0;
    uint32_t largestSymbol = 0;
    for (int32_t s : g.sequence) {
        if (s < 0) continue;
        offsets.push_back(offset);
        offset += g.isRule(s) ? lengths[g.ruleOf(s)] : 1;
        largestSymbol = std::max(largestSymbol, symbolOf(s));
    }
    const uint64_t m = offsets.size();
    offsets.push_back(offset);
    if (offset != bounds.total || bounds.starts.back() != offset)
        throw ToolError(format("%s expands to %llu gaps, %s announces %llu",
                               files.gapSequence().c_str(), static_cast<unsigned long long>(offset),
                               files.pointers().c_str(),
                               static_cast<unsigned long long>(bounds.starts.back())));
    // Every list must start on a symbol boundary: no rule spans two lists.
    for (uint32_t list = 0; list < bounds.numLists; ++list)
        if (!std::binary_search(offsets.begin(), offsets.end(), bounds.starts[list]))
            throw ToolError(format("a rule of %s spans the start of list %u",
                                   files.gapRules().c_str(), list));
    if (m > 0xFFFFFFFFull) throw ToolError("the compressed sequence is too long for 32-bit lengths");

    const unsigned seqBits = std::max(1u, bitLength(largestSymbol));
    PackedWriter packed(m, seqBits);
    for (int32_t s : g.sequence)
        if (s >= 0) packed.push(symbolOf(s));

    // Sequence file: rules kept, maxTerminal, trees, seqBits, m, n, the
    // packed symbols, the offsets.
    OutputFile crp(files.sequence());
    crp.put(static_cast<uint32_t>(internalNodes));
    crp.put(static_cast<uint32_t>(maxTerminal));
    crp.put(static_cast<uint32_t>(trees));
    crp.put(static_cast<uint32_t>(seqBits));
    crp.put(static_cast<uint32_t>(m));
    crp.put(offset);
    crp.putAll(packed.words());
    crp.putAll(offsets);

    OutputFile cdict(files.dictionary());
    cdict.put(static_cast<uint32_t>(leaves.size()));
    cdict.putAll(leaves);
    if (shapeRank.save(cdict.stream()) != 0)
        throw ToolError(format("cannot write %s", files.dictionary().c_str()));

    crp.commit();
    cdict.commit();
    files.removeIntermediates();
    std::printf("repair_compress_dictionary: %llu symbols of %u bits, %llu dictionary positions "
                "(%llu trees, %llu rules), %zu leaves, largest gap %d\n",
                static_cast<unsigned long long>(m), seqBits,
                static_cast<unsigned long long>(shapeBits), static_cast<unsigned long long>(trees),
                static_cast<unsigned long long>(internalNodes), leaves.size(), maxTerminal);
}

}  // namespace

int main(int argc, char** argv) { return runBuildStep(kSpec, argc, argv, 0, compressDictionary); }
