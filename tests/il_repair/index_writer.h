// A small writer of Re-Pair index files for the tests, independent of the
// build programs: a naive Re-Pair over the lists' gap sequences (pairs never
// cross two lists) and a choice of dictionary layouts, so that the loader
// and the decoders meet forms the build programs may never produce.
#ifndef TESTS_IL_REPAIR_INDEX_WRITER_H
#define TESTS_IL_REPAIR_INDEX_WRITER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace repair_test {

using Lists = std::vector<std::vector<unsigned int>>;  // ascending document ids

// A grammar symbol: a gap (> 0) or rule r as -(r + 1).
using Symbol = int64_t;
inline Symbol ruleSymbol(unsigned int r) { return -static_cast<Symbol>(r) - 1; }

struct Grammar {
    std::vector<std::pair<Symbol, Symbol>> rules;
    std::vector<std::vector<Symbol>> sequences;  // one per list
};

// Each list's gaps against -1, as terminal symbols.
Grammar plainGaps(const Lists& lists);
// Replaces the most frequent pair of neighbours (inside one list) by a new
// rule while some pair occurs twice, at most `maxRules` times.
Grammar naiveRepair(const Lists& lists, unsigned int maxRules = 100000);

enum class Layout {
    LeafRules,    // every rule its own tree of three nodes; rule children are leaves
    InlineRules,  // every rule its own tree, rule children written out in full
    Mixed         // children with an even rule number inlined, the others as leaves
};

struct WriterOptions {
    unsigned int threshold = 0xFFFFFFFFu;  // lists longer than this become bitmaps
    bool bitmapListsInSequence = false;    // keep the bitmap lists' symbols as well
    Layout layout = Layout::LeafRules;
    unsigned int extraTerminals = 0;       // maxTerminal above the largest gap
};

// Writes the six files under `base`.  `grammar` holds one sequence per list
// (bitmap lists' sequences are dropped unless bitmapListsInSequence).
void writeIndex(const std::string& base, const Lists& lists, const Grammar& grammar,
                const WriterOptions& options);
inline void writeIndex(const std::string& base, const Lists& lists, const WriterOptions& options) {
    writeIndex(base, lists, naiveRepair(lists), options);
}

// The six suffixes, in loading order.
extern const char* const kSuffixes[6];

// File surgery for the tests of damaged indexes.
void truncateFile(const std::string& name, uint64_t bytes);
uint64_t fileSize(const std::string& name);
uint32_t readU32(const std::string& name, uint64_t offset);
void patchU32(const std::string& name, uint64_t offset, uint32_t value);
void patchU64(const std::string& name, uint64_t offset, uint64_t value);
void appendBytes(const std::string& name, unsigned int count);

}  // namespace repair_test

#endif
