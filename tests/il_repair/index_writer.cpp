/*
 * Writes the six files of a Re-Pair index from a set of lists and a grammar, plus helpers that
 * damage those files. plainGaps turns each list into gap terminals, and naiveRepair repeatedly
 * folds the most frequent adjacent pair into a new rule. writeIndex measures each rule's
 * expansion, lays the rules out as a preorder forest in the chosen layout, and numbers each rule
 * symbol after the terminals by its tree's forest position. It then bit-packs the list sequences
 * with their gap offsets and writes the pointer, length and bitmap files. The truncate, patch,
 * read and append helpers edit finished files in place.
 */
#include "tests/il_repair/index_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>

#include "succinct/bitrankw32int.h"

namespace repair_test {

// Same order in which writeIndex creates the files.
const char* const kSuffixes[6] = {".const", ".crp", ".cdict", ".ptr.ulongs", ".lens", ".bitmappost"};

namespace {

// Bits needed to hold x, e.g. 5 gives 3; zero is handled apart because __builtin_clzll(0) is
// undefined.
unsigned int bitLength(uint64_t x) { return x == 0 ? 0 : 64 - __builtin_clzll(x); }

// Opens for writing on construction and throws on failure, so the destructor never closes a null
// stream. Values are written in host byte order.
class Out {
public:
    explicit Out(const std::string& name) : file_(std::fopen(name.c_str(), "wb")) {
        if (!file_) throw std::runtime_error("cannot create " + name);
    }
    ~Out() { std::fclose(file_); }
    FILE* stream() { return file_; }
    void u32(uint32_t v) { std::fwrite(&v, 4, 1, file_); }
    void u64(uint64_t v) { std::fwrite(&v, 8, 1, file_); }
    void u32s(const std::vector<uint32_t>& v) { std::fwrite(v.data(), 4, v.size(), file_); }
    void u64s(const std::vector<uint64_t>& v) { std::fwrite(v.data(), 8, v.size(), file_); }

private:
    FILE* file_;
};

// Value i occupies bits i*width to i*width+width-1, low bit first. For example width 3 with {5, 2}
// gives word 0 = 5 | 2<<3 = 21. The size rounds down then adds one spare word, and bits above
// width are dropped.
std::vector<uint32_t> pack(const std::vector<uint64_t>& values, unsigned int width) {
    std::vector<uint32_t> words(values.size() * width / 32 + 1, 0);
    for (size_t i = 0; i < values.size(); ++i)
        for (unsigned int b = 0; b < width; ++b)
            if ((values[i] >> b) & 1) {
                const uint64_t bit = i * width + b;
                words[bit / 32] |= 1u << (bit % 32);
            }
    return words;
}

}  // namespace

// Each gap is taken against the previous id, starting from -1, so {0, 3, 6} becomes 1, 3, 3. An
// empty list yields an empty sequence.
Grammar plainGaps(const Lists& lists) {
    Grammar g;
    for (const auto& list : lists) {
        std::vector<Symbol> gaps;
        int64_t prev = -1;
        for (unsigned int d : list) {
            gaps.push_back(static_cast<int64_t>(d) - prev);
            prev = d;
        }
        g.sequences.push_back(gaps);
    }
    return g;
}

// Pairs are counted only inside one sequence. On a tie, the pair first in map order wins, because
// only a strictly larger count replaces `best`. Rule r can refer only to terminals and earlier
// rules.
Grammar naiveRepair(const Lists& lists, unsigned int maxRules) {
    Grammar g = plainGaps(lists);
    while (g.rules.size() < maxRules) {
        std::map<std::pair<Symbol, Symbol>, unsigned int> counts;
        for (const auto& seq : g.sequences)
            for (size_t i = 0; i + 1 < seq.size(); ++i) ++counts[{seq[i], seq[i + 1]}];
        auto best = counts.end();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (best == counts.end() || it->second > best->second) best = it;
        if (best == counts.end() || best->second < 2) break;
        const auto pair = best->first;
        const Symbol rule = ruleSymbol(static_cast<unsigned int>(g.rules.size()));
        g.rules.push_back(pair);
        for (auto& seq : g.sequences) {
            std::vector<Symbol> next;
            // Replacement runs left to right without overlap, so 3,3,3 becomes R,3 even though
            // (3,3) was counted twice there.
            for (size_t i = 0; i < seq.size(); ++i) {
                if (i + 1 < seq.size() && seq[i] == pair.first && seq[i + 1] == pair.second) {
                    next.push_back(rule);
                    ++i;
                } else {
                    next.push_back(seq[i]);
                }
            }
            seq.swap(next);
        }
    }
    return g;
}

void writeIndex(const std::string& base, const Lists& lists, const Grammar& grammar,
                const WriterOptions& options) {
    const unsigned int nodes = static_cast<unsigned int>(lists.size());
    auto isBitmap = [&](unsigned int i) { return lists[i].size() > options.threshold; };
    const size_t R = grammar.rules.size();

    // Gap counts, sums and the largest gap of every rule.
    std::vector<uint64_t> ruleGaps(R), ruleSum(R);
    uint64_t largestGap = 0;
    // Counts the terminals a rule expands to and their sum by full recursion. Along the way it
    // raises largestGap, which the loop below also raises from the sequences.
    std::function<void(Symbol, uint64_t&, uint64_t&)> measure = [&](Symbol s, uint64_t& n,
                                                                    uint64_t& sum) {
        if (s > 0) {
            n += 1;
            sum += static_cast<uint64_t>(s);
            largestGap = std::max<uint64_t>(largestGap, static_cast<uint64_t>(s));
        } else {
            const size_t r = static_cast<size_t>(-s - 1);
            measure(grammar.rules[r].first, n, sum);
            measure(grammar.rules[r].second, n, sum);
        }
    };
    for (size_t r = 0; r < R; ++r) measure(ruleSymbol(static_cast<unsigned int>(r)), ruleGaps[r], ruleSum[r]);
    for (const auto& seq : grammar.sequences)
        for (Symbol s : seq)
            if (s > 0) largestGap = std::max<uint64_t>(largestGap, static_cast<uint64_t>(s));
    // Symbols 1..maxTerminal are terminals. extraTerminals shifts every rule symbol higher without
    // adding gaps.
    const uint64_t maxTerminal = largestGap + options.extraTerminals;

    // Forest layout: sizes first, so leaf references know their targets.
    auto inlined = [&](Symbol child) {
        if (child > 0) return false;
        const size_t r = static_cast<size_t>(-child - 1);
        return options.layout == Layout::InlineRules ||
               (options.layout == Layout::Mixed && r % 2 == 0);
    };
    // One node for the rule plus, per child, one leaf or the whole inlined subtree. Under
    // InlineRules, rule1 = (rule0, 5) with rule0 = (3, 3) takes 1 + 3 + 1 = 5 nodes.
    std::function<uint64_t(size_t)> treeSize = [&](size_t r) -> uint64_t {
        uint64_t n = 1;
        for (Symbol c : {grammar.rules[r].first, grammar.rules[r].second})
            n += inlined(c) ? treeSize(static_cast<size_t>(-c - 1)) : 1;
        return n;
    };
    // position[r] is where rule r's own tree starts in the forest. Leaf references point there,
    // even when copies of the rule are inlined elsewhere.
    std::vector<uint64_t> position(R);
    uint64_t P = 0;
    for (size_t r = 0; r < R; ++r) {
        position[r] = P;
        P += treeSize(r);
    }
    // Rule symbols follow the terminals: with maxTerminal 7, a rule at position 3 becomes 11.
    auto symbolOf = [&](Symbol s) -> uint64_t {
        return s > 0 ? static_cast<uint64_t>(s) : maxTerminal + 1 + position[static_cast<size_t>(-s - 1)];
    };
    std::vector<uint32_t> shape(P / 32 + 1, 0);
    std::vector<uint32_t> leaves;
    uint64_t at = 0;
    // Preorder walk: each rule or inlined child sets its bit in shape, and each leaf leaves its
    // bit clear and appends its symbol. `at` thus ends at P, matching the positions above.
    std::function<void(size_t)> emit = [&](size_t r) {
        shape[at / 32] |= 1u << (at % 32);
        ++at;
        for (Symbol c : {grammar.rules[r].first, grammar.rules[r].second}) {
            if (inlined(c)) {
                emit(static_cast<size_t>(-c - 1));
            } else {
                leaves.push_back(static_cast<uint32_t>(symbolOf(c)));
                ++at;
            }
        }
    };
    for (size_t r = 0; r < R; ++r) emit(r);

    // The sequence and the boundaries in the gap sequence.
    std::vector<uint64_t> seq, offsets{0}, srcPtrs{0};
    uint64_t largestId = 0;
    unsigned int maxLen = 0, numBitmaps = 0;
    for (unsigned int i = 0; i < nodes; ++i) {
        maxLen = std::max<unsigned int>(maxLen, static_cast<unsigned int>(lists[i].size()));
        if (!lists[i].empty()) largestId = std::max<uint64_t>(largestId, lists[i].back());
        if (isBitmap(i)) ++numBitmaps;
        if (!isBitmap(i) || options.bitmapListsInSequence) {
            for (Symbol s : grammar.sequences[i]) {
                seq.push_back(symbolOf(s));
                offsets.push_back(offsets.back() + (s > 0 ? 1 : ruleGaps[static_cast<size_t>(-s - 1)]));
            }
        }
        srcPtrs.push_back(offsets.back());
    }
    // Wide enough for the largest rule symbol, which is below maxTerminal + 1 + P.
    const unsigned int seqBits = bitLength(maxTerminal + P);

    uint64_t postings = 0;
    for (const auto& list : lists) postings += list.size();
    {
        Out f(base + ".const");
        // A 64-bit value of four bytes per posting plus four per list, then the longest list
        // length.
        f.u64(4 * postings + 4 * nodes);
        f.u32(maxLen);
    }
    {
        // Header of zero, maxTerminal, zero, bit width, symbol count and total gaps. It is
        // followed by the packed symbols and the seq.size() + 1 offsets.
        Out f(base + ".crp");
        f.u32(0);
        f.u32(static_cast<uint32_t>(maxTerminal));
        f.u32(0);
        f.u32(seqBits);
        f.u32(static_cast<uint32_t>(seq.size()));
        f.u64(offsets.back());
        f.u32s(pack(seq, seqBits));
        f.u64s(offsets);
    }
    {
        Out f(base + ".cdict");
        f.u32(static_cast<uint32_t>(leaves.size()));
        f.u32s(leaves);
        auto* words = new unsigned int[shape.size()];
        std::copy(shape.begin(), shape.end(), words);
        // The shape vector has P/32 + 1 words, so its P + 1 bits fit.
        BitRankW32Int rank(words, static_cast<unsigned int>(P + 1), true, 20);
        rank.save(f.stream());
    }
    {
        // Header of zero, the list count and a 64-bit zero, then the nodes + 1 start offsets.
        Out f(base + ".ptr.ulongs");
        f.u32(0);
        f.u32(nodes);
        f.u64(0);
        f.u64s(srcPtrs);
    }
    {
        // Every list's length, bitmap lists included.
        Out f(base + ".lens");
        for (const auto& list : lists) f.u32(static_cast<uint32_t>(list.size()));
    }
    {
        Out f(base + ".bitmappost");
        // Id d is stored at bit d + 1, so the bitmap needs largestId + 2 bits. For example,
        // largestId 9 gives 11 bits in one word.
        const uint32_t bitsPerBitmap = static_cast<uint32_t>(largestId + 2);
        const uint32_t wordsPerBitmap = bitsPerBitmap / 32 + 1;
        f.u32(options.threshold);
        f.u32(bitsPerBitmap);
        f.u32(wordsPerBitmap);
        f.u32(numBitmaps);
        for (unsigned int i = 0; i < nodes; ++i) {
            if (!isBitmap(i)) continue;
            std::vector<uint32_t> map(wordsPerBitmap, 0);
            for (unsigned int d : lists[i]) map[(d + 1) / 32] |= 1u << ((d + 1) % 32);
            f.u32s(map);
        }
    }
}

void truncateFile(const std::string& name, uint64_t bytes) {
    if (::truncate(name.c_str(), static_cast<off_t>(bytes)) != 0)
        throw std::runtime_error("cannot truncate " + name);
}

uint64_t fileSize(const std::string& name) {
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + name);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return static_cast<uint64_t>(size);
}

namespace {

void patch(const std::string& name, uint64_t offset, const void* bytes, size_t n) {
    FILE* f = std::fopen(name.c_str(), "r+b");
    if (!f) throw std::runtime_error("cannot open " + name);
    std::fseek(f, static_cast<long>(offset), SEEK_SET);
    std::fwrite(bytes, 1, n, f);
    std::fclose(f);
}

}  // namespace

// Returns 0 when fewer than four bytes lie at the offset, so 0 may also mean past the end.
uint32_t readU32(const std::string& name, uint64_t offset) {
    uint32_t value = 0;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + name);
    std::fseek(f, static_cast<long>(offset), SEEK_SET);
    if (std::fread(&value, 4, 1, f) != 1) value = 0;
    std::fclose(f);
    return value;
}

// Writes in host byte order, matching Out::u32.
void patchU32(const std::string& name, uint64_t offset, uint32_t value) {
    patch(name, offset, &value, 4);
}

void patchU64(const std::string& name, uint64_t offset, uint64_t value) {
    patch(name, offset, &value, 8);
}

// Grows the file by `count` zero bytes at its end.
void appendBytes(const std::string& name, unsigned int count) {
    FILE* f = std::fopen(name.c_str(), "ab");
    for (unsigned int i = 0; i < count; ++i) std::fputc(0, f);
    std::fclose(f);
}

}  // namespace repair_test
