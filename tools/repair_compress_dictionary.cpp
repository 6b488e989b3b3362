// Last build step of a Re-Pair index: turns the rules and the compressed gap
// sequence into the dictionary (.cdict) and sequence (.crp) files, and
// removes the intermediate files.  The dictionary is the rule forest of
// tools/repair/rule_forest.h; its shape is stored as a rank bit vector
// stream.
#include <algorithm>
#include <cstdio>

#include "succinct/bitrankw32int.h"
#include "tools/repair/files.h"
#include "tools/repair/grammar_files.h"
#include "tools/repair/index_files.h"
#include "tools/repair/rule_forest.h"
#include "tools/repair/tool_main.h"

using namespace repair;

namespace {

const ToolInfo kTool = {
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

    const RuleForest forest(g, files.gapRules(), files.gapSequence());

    // The sequence without separators, and where each symbol's gaps begin.
    const std::vector<uint64_t> lengths = g.expansionLengths();
    std::vector<uint64_t> offsets;
    offsets.reserve(g.sequence.size() + 1);
    uint64_t offset = 0;
    uint32_t largestSymbol = 0;
    for (int32_t s : g.sequence) {
        if (s < 0) continue;
        offsets.push_back(offset);
        const uint64_t gaps = g.isRule(s) ? lengths[g.ruleOf(s)] : 1;
        offset = offset > UINT64_MAX - gaps ? UINT64_MAX : offset + gaps;  // no wrap to a match
        largestSymbol = std::max(largestSymbol, forest.symbolOf(s));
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
        if (s >= 0) packed.push(forest.symbolOf(s));

    // Sequence file: rules kept, maxTerminal, trees, seqBits, m, n, the
    // packed symbols, the offsets.
    OutputFile crp(files.sequence());
    crp.put(static_cast<uint32_t>(forest.internalNodes));
    crp.put(forest.maxTerminal);
    crp.put(static_cast<uint32_t>(forest.trees));
    crp.put(static_cast<uint32_t>(seqBits));
    crp.put(static_cast<uint32_t>(m));
    crp.put(offset);
    crp.putAll(packed.words());
    crp.putAll(offsets);

    OutputFile cdict(files.dictionary());
    cdict.put(static_cast<uint32_t>(forest.leaves.size()));
    cdict.putAll(forest.leaves);
    // The shape's last bit is not used: the stream holds P + 1 bits.
    unsigned int* shapeWords = new unsigned int[forest.shape.size()];
    std::copy(forest.shape.begin(), forest.shape.end(), shapeWords);
    BitRankW32Int shapeRank(shapeWords, static_cast<uint32_t>(forest.positions + 1), true,
                            kRankFactor);
    if (shapeRank.save(cdict.stream()) != 0)
        throw ToolError(format("cannot write %s", files.dictionary().c_str()));

    crp.commit();
    cdict.commit();
    files.removeIntermediates();
    std::printf("repair_compress_dictionary: %llu symbols of %u bits, %llu dictionary positions "
                "(%llu trees, %llu rules), %zu leaves, largest gap %u\n",
                static_cast<unsigned long long>(m), seqBits,
                static_cast<unsigned long long>(forest.positions),
                static_cast<unsigned long long>(forest.trees),
                static_cast<unsigned long long>(forest.internalNodes), forest.leaves.size(),
                forest.maxTerminal);
}

}  // namespace

int main(int argc, char** argv) { return runBuildStep(kTool, argc, argv, 0, compressDictionary); }
