/*
 * Decodes an index from its six files, each named base plus a suffix, and checks it, throwing
 * std::runtime_error at the first broken rule. A Reader per file takes little-endian fields in
 * order and demands that the file end right after the last one. The .crp sequence of bit-packed
 * symbols and the .cdict forest of rules are read first. The pointer and length files then cut the
 * gap sequence into lists by way of offset_src, and the bitmap file supplies lists longer than the
 * threshold. Short lists are rebuilt by expanding their symbols into gaps and summing them.
 */
#include "index_decoder.h"

#include <stdexcept>

#include "programs.h"

namespace {

void require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

// Little-endian fields read one after the other from a file's bytes.
class Reader {
public:
    // Loads the whole file at once; fields are then taken from offset 0 onward.
    Reader(const std::string& path) : path_(path), bytes_(readBytes(path)) {
        require(fileExists(path), path + " is missing");
    }
    uint64_t take(size_t width) {
        require(pos_ + width <= bytes_.size(), path_ + " is short");
        uint64_t v = 0;
        // Byte k lands at bits 8k and up, so bytes 01 02 read with width 2 give 0x0201.
        for (size_t k = 0; k < width; ++k) v |= uint64_t(uint8_t(bytes_[pos_ + k])) << (8 * k);
        pos_ += width;
        return v;
    }
    uint32_t u32() { return uint32_t(take(4)); }
    uint64_t u64() { return take(8); }
    void atEnd() { require(pos_ == bytes_.size(), path_ + " has bytes after its last field"); }

private:
    std::string path_;
    std::string bytes_;
    size_t pos_ = 0;
};

// Bit k lives in word k / 32 at position k % 32, lowest first: k = 33 is bit 1 of word 1. There is
// no bounds check, so callers keep k inside words.
bool bitOf(const std::vector<uint32_t>& words, uint64_t k) { return (words[k / 32] >> (k % 32)) & 1; }

// Entry i occupies bits i * width up to i * width + width - 1 and may straddle two words: width 5
// and i = 7 take bits 35 to 39.
uint64_t packedEntry(const std::vector<uint32_t>& words, uint64_t i, unsigned width) {
    uint64_t v = 0;
    for (unsigned b = 0; b < width; ++b) v |= uint64_t(bitOf(words, i * width + b)) << b;
    return v;
}

}  // namespace

DecodedIndex decodeIndex(const std::string& base) {
    DecodedIndex ix;
    Reader constants(base + ".const");
    ix.sizeUncompressed = constants.u64();
    ix.maxLenPosting = constants.u32();
    constants.atEnd();

    // Sequence.
    Reader crp(base + ".crp");
    // Unnamed header fields are read only to step past them.
    crp.u32();
    // Symbols from 1 to maxTerminal are gaps, and larger ones name rules.
    const uint32_t maxTerminal = crp.u32();
    crp.u32();
    const unsigned seqBits = crp.u32();
    const uint64_t m = crp.u32();
    const uint64_t n = crp.u64();
    ix.seqLength = m;
    // Allocates one word more than the whole bits fill: m = 10 and seqBits = 5 give 50 / 32 + 1 =
    // 2 words.
    std::vector<uint32_t> seqWords(m * seqBits / 32 + 1);
    for (uint32_t& w : seqWords) w = crp.u32();
    // offsets[k] is the gap position where symbol k's expansion starts, and offsets[m] is the
    // total gap count n.
    std::vector<uint64_t> offsets(m + 1);
    for (uint64_t& o : offsets) o = crp.u64();
    crp.atEnd();
    require(offsets[0] == 0 && offsets[m] == n, "offset_src does not run from 0 to n");
    for (uint64_t k = 0; k < m; ++k) require(offsets[k] <= offsets[k + 1], "offset_src decreases");

    // Dictionary: leaves, then the shape as a rank stream.
    Reader cdict(base + ".cdict");
    std::vector<uint32_t> leaves(cdict.u32());
    for (uint32_t& leaf : leaves) leaf = cdict.u32();
    const uint32_t nB = cdict.u32(), factor = cdict.u32();
    require(nB >= 1 && factor >= 1, "shape stream header");
    std::vector<uint32_t> shape(nB / 32 + 1);
    for (uint32_t& w : shape) w = cdict.u32();
    uint32_t ones = 0;
    // The directory has nB / (32 * factor) + 1 entries, and entry k counts the 1 bits in the words
    // before k * factor. With factor 2, entry 0 is 0 and entry 1 counts the 1 bits of words 0 and
    // 1.
    for (uint64_t k = 0; k <= nB / (32 * uint64_t(factor)); ++k) {
        require(cdict.u32() == ones, "shape directory entry " + std::to_string(k));
        for (uint64_t w = k * factor; w < (k + 1) * factor && w < shape.size(); ++w)
            ones += __builtin_popcount(shape[w]);
    }
    cdict.atEnd();
    // nB >= 1 was required above, so P = nB - 1 cannot wrap.
    const uint64_t P = nB - 1;
    ix.positions = P;
    for (uint64_t k = P; k < 32 * shape.size(); ++k) require(!bitOf(shape, k), "shape bit past P set");
    // The positions parse into whole trees; leaf j sits at the j-th 0 bit.
    std::vector<uint32_t> leafAt(P, 0);
    uint64_t leaf = 0, pending = 0;
    // A 1 bit is an internal node owing two children, and a 0 bit is a leaf filling one. pending
    // counts the children still owed: a root sets it to 2, each further 1 adds one net, and each 0
    // removes one. Bits 1 0 0 give 2, 1, 0, which is one rule over two leaves.
    for (uint64_t k = 0; k < P; ++k) {
        if (pending == 0) require(bitOf(shape, k), "a tree starts with a leaf at " + std::to_string(k));
        if (bitOf(shape, k)) {
            pending = pending == 0 ? 2 : pending + 1;
        } else {
            require(leaf < leaves.size(), "more leaves in the shape than stored");
            leafAt[k] = leaves[leaf++];
            --pending;
        }
    }
    require(pending == 0 && leaf == leaves.size(), "the forest does not end with a whole tree");

    // Expands one symbol into gaps with an explicit stack instead of recursion. Rule symbol s
    // names shape position s - maxTerminal - 1, so with maxTerminal 5, symbol 6 is position 0. Its
    // subtree's leaves are gathered left to right until the open count returns to 0. They are
    // pushed reversed so that the first leaf pops first, and leaves that are rule symbols are
    // expanded in turn.
    auto expand = [&](uint64_t symbol, std::vector<uint32_t>& gaps) {
        std::vector<uint64_t> stack = {symbol};
        while (!stack.empty()) {
            const uint64_t s = stack.back();
            stack.pop_back();
            require(s >= 1, "symbol 0");
            if (s <= maxTerminal) {
                gaps.push_back(uint32_t(s));
                continue;
            }
            const uint64_t p = s - maxTerminal - 1;
            require(p < P && bitOf(shape, p), "rule symbol not at an internal node");
            std::vector<uint64_t> treeLeaves;
            for (uint64_t q = p, open = 1; open > 0; ++q) {
                if (bitOf(shape, q)) {
                    ++open;
                } else {
                    treeLeaves.push_back(leafAt[q]);
                    --open;
                }
            }
            stack.insert(stack.end(), treeLeaves.rbegin(), treeLeaves.rend());
        }
    };

    // Pointers and lengths.
    Reader pointers(base + ".ptr.ulongs");
    pointers.u32();
    const uint32_t nodes = pointers.u32();
    pointers.u64();
    // Reads nodes + 1 start positions into the gap sequence, one per list plus an end; the last
    // must equal n.
    std::vector<uint64_t> starts(uint64_t(nodes) + 1);
    for (uint64_t& s : starts) s = pointers.u64();
    pointers.atEnd();
    require(starts[nodes] == n, "srcPtrs[nodes] is not the sequence length");
    Reader lensFile(base + ".lens");
    std::vector<uint32_t> lens(nodes);
    for (uint32_t& l : lens) l = lensFile.u32();
    lensFile.atEnd();

    // Bitmaps.
    Reader bitmaps(base + ".bitmappost");
    ix.threshold = bitmaps.u32();
    const uint32_t bitsPer = bitmaps.u32(), wordsPer = bitmaps.u32();
    ix.numBitmaps = bitmaps.u32();
    require(bitsPer <= 32ull * wordsPer, "bitsPerBitmap exceeds its words");
    // Holds numBitmaps bitmaps of wordsPer words each, stored back to back.
    std::vector<uint32_t> bitmapWords(uint64_t(ix.numBitmaps) * wordsPer);
    for (uint32_t& w : bitmapWords) w = bitmaps.u32();
    bitmaps.atEnd();

    // Map list starts to sequence positions as a loader does.
    std::vector<uint64_t> ptr2(uint64_t(nodes) + 1);
    uint64_t k = 0;
    // ptr2[i] becomes the index of list i's first symbol. A list may begin only where a symbol
    // begins, and k then moves past every symbol starting before the next list. With offsets 0, 2,
    // 3, 4 and starts 0, 3, 4, list 0 takes symbols 0 and 1 and list 1 takes symbol 2.
    for (uint32_t i = 0; i < nodes; ++i) {
        ptr2[i] = k;
        require(starts[i] <= starts[i + 1], "srcPtrs decreases");
        require(offsets[k] == starts[i] || k == m, "list " + std::to_string(i) + " starts inside a symbol");
        while (k < m && offsets[k] < starts[i + 1]) ++k;
    }
    ptr2[nodes] = k;
    require(k == m, "symbols after the last list");

    uint32_t longest = 0, bitmapIndex = 0;
    for (uint32_t L = 0; L < nodes; ++L) {
        longest = std::max(longest, lens[L]);
        std::vector<uint32_t> ids;
        // Each list longer than threshold takes the next bitmap in list order. A set bit j means
        // id j - 1.
        if (lens[L] > ix.threshold) {
            require(bitmapIndex < ix.numBitmaps, "more long lists than bitmaps");
            const uint64_t first = uint64_t(bitmapIndex++) * wordsPer * 32;
            std::vector<uint32_t> one(bitmapWords.begin() + first / 32,
                                      bitmapWords.begin() + first / 32 + wordsPer);
            require(!bitOf(one, 0), "bit 0 of a bitmap is set");
            for (uint64_t j = 1; j < 32ull * wordsPer; ++j)
                if (bitOf(one, j)) {
                    require(j < bitsPer, "a bitmap bit past bitsPerBitmap");
                    ids.push_back(uint32_t(j - 1));
                }
        } else {
            std::vector<uint32_t> gaps;
            for (uint64_t q = ptr2[L]; q < ptr2[L + 1]; ++q) {
                const size_t before = gaps.size();
                expand(packedEntry(seqWords, q, seqBits), gaps);
                // Each symbol must expand to exactly as many gaps as offset_src gives it.
                require(gaps.size() - before == offsets[q + 1] - offsets[q], "offset_src disagrees");
            }
            int64_t id = -1;
            // Ids are running sums of the gaps starting from -1, so the first gap is the first id
            // plus one: gaps 2 1 1 give ids 1 2 3.
            for (uint32_t g : gaps) ids.push_back(uint32_t(id += g));
        }
        require(ids.size() == lens[L], "list " + std::to_string(L) + " decodes to " +
                                           std::to_string(ids.size()) + " ids, not " +
                                           std::to_string(lens[L]));
        ix.lists.push_back(std::move(ids));
    }
    // Every stored bitmap must belong to some list.
    require(bitmapIndex == ix.numBitmaps, "bitmaps no list uses");
    require(ix.maxLenPosting == longest, "maxLenPosting is not the longest list");
    return ix;
}
