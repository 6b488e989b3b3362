// Decoding one list: from its bitmap, or by expanding its symbols through
// the dictionary into gaps whose running sums are the document ids.
#include <cstdio>
#include <cstdlib>

#include "il_repair/RepairPost.h"
#include "il_repair/packed_array.h"

using repair_packed::bit;

namespace {

// prevValue + gap in unsigned arithmetic: ids reach 2^32 - 1.
inline int advance(int prevValue, unsigned int gap) {
    return static_cast<int>(static_cast<unsigned int>(prevValue) + gap);
}

// Calls leaf(q) for every leaf position q of the rule tree that starts at
// position `root`, left to right: the preorder walk ends where the count of
// open children drops to 0.
template <class Leaf>
inline void forEachLeaf(const unsigned int* shape, unsigned int root, Leaf leaf) {
    unsigned int pending = 1;
    for (unsigned int q = root; pending > 0; ++q) {
        if (bit(shape, q)) {
            ++pending;
        } else {
            --pending;
            leaf(q);
        }
    }
}

}  // namespace

unsigned int repair_bitmap_documents(const unsigned int* map, unsigned int nbits, unsigned int* out) {
    unsigned int n = 0;
    // Word by word, each set bit at once: bit j stands for document j - 1.
    for (unsigned int w = 0; w * 32 < nbits; ++w) {
        unsigned int word = map[w];
        if (w * 32 + 32 > nbits) word &= (1u << (nbits % 32)) - 1;
        while (word) {
            out[n++] = w * 32 + static_cast<unsigned int>(__builtin_ctz(word)) - 1;
            word &= word - 1;
        }
    }
    return n;
}

unsigned int RepairPost::symbolAt(unsigned int i) const { return repair_packed::get(seq, i, seqBits); }

unsigned int RepairPost::skipSumAt(unsigned int p) const {
    return repair_packed::get(c_symb, p, csymbBits);
}

unsigned int RepairPost::ptrAt(unsigned int i) const { return repair_packed::get(ptrs, i, ptrBits); }

const unsigned int* RepairPost::bitmapOf(unsigned int L) {
    return bitmapPostings->bitmaps +
           static_cast<uint64_t>(bitmapListsRank->rank(L)) * bitmapPostings->wordsPerBitmap;
}

unsigned int* RepairPost::adj_il(int L, unsigned int* count) {
    if (shouldUseBitmap(L)) {
        auto* out = static_cast<unsigned int*>(std::malloc(sizeof(unsigned int) * (lenPosts[L] + 1)));
        *count = repair_bitmap_documents(bitmapOf(L), bitmapPostings->bitsPerBitmap, out);
        return out;
    }
    // The loader checked that the list expands to exactly lenPosts[L] gaps,
    // so its own length bounds the block (maxLenPosting would cost a large
    // allocation per extraction).
    outBuf = static_cast<unsigned int*>(std::malloc(sizeof(unsigned int) * (lenPosts[L] + 5)));
    nItems = 0;
    prevValue = -1;
    const unsigned int first = ptrAt(L - 1), last = ptrAt(L);
    for (unsigned int i = first; i < last; ++i) expand_il(symbolAt(i));
    *count = nItems;
    return outBuf;
}

void RepairPost::expand_il(unsigned int s) {
    if (s <= maxTerminal) {
        prevValue = advance(prevValue, s);
        outBuf[nItems++] = static_cast<unsigned int>(prevValue);
        return;
    }
    forEachLeaf(Rb->bitArray, s - maxTerminal - 1, [this](unsigned int q) {
        const unsigned int x = skipSumAt(q);
        if (x <= maxTerminal) {  // a gap: no call needed
            prevValue = advance(prevValue, x);
            outBuf[nItems++] = static_cast<unsigned int>(prevValue);
        } else {
            expand_il(x);
        }
    });
}

unsigned int* RepairPost::adj(int L) {
    if (shouldUseBitmap(L)) {
        auto* out = static_cast<unsigned int*>(std::malloc(sizeof(unsigned int) * (lenPosts[L] + 1)));
        const unsigned int* map = bitmapOf(L);
        const unsigned int nbits = bitmapPostings->bitsPerBitmap;
        unsigned int n = 0;
        for (unsigned int j = 0; j < nbits; ++j)
            if (bit(map, j)) out[++n] = j;
        out[0] = n;
        return out;
    }
    outBuf = static_cast<unsigned int*>(std::malloc(sizeof(unsigned int) * (lenPosts[L] + 5)));
    nItems = 0;
    outBuf[0] = 0;
    const unsigned int first = ptrAt(L - 1), last = ptrAt(L);
    for (unsigned int i = first; i < last; ++i) expand(symbolAt(i));
    outBuf[0] = nItems;
    return outBuf;
}

void RepairPost::expand(unsigned int s) {
    if (s <= maxTerminal) {
        outBuf[nItems + 1] = outBuf[nItems] + s;
        ++nItems;
        return;
    }
    forEachLeaf(Rb->bitArray, s - maxTerminal - 1, [this](unsigned int q) { expand(skipSumAt(q)); });
}

unsigned int RepairPost::lenList(unsigned int L) { return ptrAt(L) - ptrAt(L - 1); }

unsigned int RepairPost::lenListBits(unsigned int L) {
    if (shouldUseBitmap(L)) return bitmapPostings->bitsPerBitmap;
    return lenList(L) * csymbBits;
}

unsigned int RepairPost::outdegree(int L) {
    unsigned int* list = adj(L);
    const unsigned int n = list[0];
    std::free(list);
    return n;
}

void RepairPost::showLastValueSkipping(unsigned int L) {
    std::fprintf(stderr, "\n Last value of list, using skipping info && no sampling ::");
    unsigned int sum = 0;
    const unsigned int first = ptrAt(L - 1), last = ptrAt(L);
    for (unsigned int i = first; i < last; ++i) {
        const unsigned int s = symbolAt(i);
        sum += isRule(s) ? skipSumAt(s - maxTerminal - 1) : s;
    }
    std::fprintf(stderr, "[%u]\n", sum);
}
