// Posting lists compressed with Re-Pair, loaded from the six files the
// build programs leave under one base name.
//
// Lists are numbered 1 .. nodes.  A list d1 < d2 < ... is stored as the gaps
// d1 + 1, d2 - d1, ..., so every gap is at least 1 and the running sum of a
// prefix is its last document id + 1.  Symbols 1 .. maxTerminal are gaps; a
// symbol s above maxTerminal denotes position s - maxTerminal - 1 of the
// dictionary forest, where a binary rule tree starts (preorder: 1 bit for an
// internal node, 0 bit for a leaf).  c_symb holds at each leaf its symbol
// and at each internal node the sum of the gaps below it (its skip sum), so
// the intersections can step over whole rules.  Lists longer than a
// threshold are kept as plain bitmaps (bit x + 1 for document x).
//
// Files (unsigned integers in host order, no header beyond what is listed):
//   base.const        sizeUncompressed (64), maxLenPosting (32)
//   base.crp          unused, maxTerminal, unused, seqBits, m (32 each),
//                     n (64), the m packed symbols, offset_src[0..m] (64)
//   base.cdict        leaf count, leaf symbols, shape as a BitRankW32Int stream
//   base.ptr.ulongs   unused (32), nodes (32), unused (64), srcPtrs[0..nodes] (64)
//   base.lens         nodes lengths (32)
//   base.bitmappost   threshold, bitsPerBitmap, wordsPerBitmap, numBitmaps,
//                     then the bitmaps of the long lists in list order
//
// The loader checks every file against the others before the object is
// used; a missing, short or inconsistent file ends the process with a
// message naming it and exit status 1 (tryLoad reports it instead).  The object is read-only afterwards
// except for the scratch members of the extractions and intersections, so
// one object serves one caller at a time.
#ifndef IL_REPAIR_REPAIRPOST_H
#define IL_REPAIR_REPAIRPOST_H

#include <cstdint>
#include <string>

#include "il_repair/packed_array.h"
#include "succinct/bitmapw32int.h"
#include "succinct/bitrankw32int.h"
#include "support/lzma/simple_sort.h" /* tsort_Rep, simplesortAsc_Rep */

// Writes the documents of a list bitmap (bit j set for document j - 1,
// bits 0 .. nbits - 1) to `out` in ascending order; returns their number.
unsigned int repair_bitmap_documents(const unsigned int* map, unsigned int nbits, unsigned int* out);

// One past the last position of the preorder subtree that starts at
// position q of a shape bitmap (1 = internal node, 0 = leaf).
unsigned int repair_subtree_end(const unsigned int* shape, unsigned int q);

// The bitmap-postings file as loaded.
struct BitmapPostings {
    unsigned int* bitmaps;  // numBitmaps * wordsPerBitmap words, or none
    unsigned int bitsPerBitmap;
    unsigned int wordsPerBitmap;
    unsigned int numBitmaps;
    unsigned int bitmapLenListThreshold;
};

class RepairPost {
public:
    // Loads the six files under `base`; ends the process with status 1 when
    // one is missing, short or inconsistent.
    explicit RepairPost(char* base);
    // The same load, handing a failure to the caller: null, and the message
    // the constructor would print in *error (when given).
    static RepairPost* tryLoad(char* base, std::string* error);
    ~RepairPost();
    RepairPost(const RepairPost&) = delete;
    RepairPost& operator=(const RepairPost&) = delete;

    // Loading steps, in the order the constructor runs them.
    void readConstants(char* base);
    void load(char* base);
    void readLenPostings(char* base);
    void load_bitmap(char* base);

    // Space: total bytes (with a breakdown on stderr); the bytes lenPosts
    // would take bit-packed; the bytes of the bitmaps.
    unsigned int size();
    unsigned int sizetobits();
    unsigned int bitmap_size();
    void free_bitmap();
    bool shouldUseBitmap(unsigned int L);

    // Extraction.  adj_il: the 0-based ids of list L, *count of them.
    // adj: entry 0 the count, then the ids + 1.  Both arrays come from
    // malloc and belong to the caller.
    unsigned int* adj_il(int L, unsigned int* count);
    unsigned int* adj(int L);
    // Append the expansion of symbol s to outBuf (inside adj_il / adj).
    void expand_il(unsigned int s);
    void expand(unsigned int s);
    // Symbols of list L in the compressed sequence.
    unsigned int lenList(unsigned int L);
    // Bits of list L: bitsPerBitmap for a bitmap, else lenList * csymbBits.
    unsigned int lenListBits(unsigned int L);
    unsigned int outdegree(int L);
    // Prints the last value of list L from the skip sums alone.
    void showLastValueSkipping(unsigned int L);

    // Intersections over 1-based list ids; each returns 0 and hands the
    // caller a malloc'ed array of *count ascending 0-based ids.
    int int2Skipping(unsigned int a, unsigned int b, unsigned int* count, unsigned int** result);
    int svs2Unc(unsigned int a, unsigned int b, unsigned int* count, unsigned int** result);
    // At least one id.
    int intNSkipping(unsigned int* ids, unsigned int n, unsigned int* count,
                     unsigned int** result);
    // At least one id, every one a bitmap list.
    int mergeNBitmap(unsigned int* ids, unsigned int n, unsigned int* count,
                     unsigned int** result);
    // The search inside rule s during a skipping walk.
    void expandAndSearchSkipping(unsigned int s);

    // Read-only views the library needs.
    unsigned int numberOfLists() const { return nodes; }
    unsigned int lengthOf(unsigned int L) const { return lenPosts[L]; }
    unsigned int longestList() const { return static_cast<unsigned int>(maxLenPosting); }
    uint64_t uncompressedSize() const { return sizeUncompressed; }

private:
    // An object with nothing loaded; loadAll runs the steps.
    RepairPost();
    void loadAll(char* base);

    // The skipping walk of grammar list F over cand[0 .. k-1]; leaves the
    // matches in cand[0 .. nMatches-1].
    void skipWalk(unsigned int F, unsigned int k);
    // Keeps the candidates present in the bitmap of list L; returns how many.
    unsigned int filterByBitmap(unsigned int L, unsigned int k);
    // First word of list L's bitmap.
    const unsigned int* bitmapOf(unsigned int L);
    // Checks, once every file is read, that each grammar list expands to
    // exactly its length and that maxLenPosting bounds it.
    void checkListLengths(const char* base);

    // Entry i of seq, entry p of c_symb, entry i of ptrs: inline, as the
    // walks read one or two of them per symbol.
    unsigned int symbolAt(unsigned int i) const { return repair_packed::get(seq, i, seqBits); }
    unsigned int skipSumAt(unsigned int p) const { return repair_packed::get(c_symb, p, csymbBits); }
    unsigned int ptrAt(unsigned int i) const { return repair_packed::get(ptrs, i, ptrBits); }
    bool isRule(unsigned int s) const { return s > maxTerminal; }

    BitRankW32Int* bitmapListsRank;
    BitmapPostings bitmapPostingsRecord;
    BitmapPostings* bitmapPostings;  // points at bitmapPostingsRecord
    unsigned int seqLength;
    unsigned int origLength;
    BitRankW32Int* shapeRank;
    unsigned int* seq;
    unsigned int maxTerminal;
    int crpUnused1;
    int crpUnused3;
    int unusedSum;
    unsigned int* leaves;
    unsigned int leafCount;
    unsigned int seqBits;
    unsigned int nodes;
    uint64_t ptrUnused64;
    uint64_t ptrUnused64Copy;
    unsigned int* ptrs;
    unsigned int ptrWords;
    unsigned int ptrBits;
    unsigned int* outBuf;
    unsigned int nItems;
    int prevValue;
    BitMapW32Int* Rb;
    unsigned int* c_symb;
    unsigned int csymbBits;
    unsigned int* RSS;
    uint64_t* srcPtrs;  // loading only: list boundaries in the gap sequence
    unsigned int* lenPosts;
    uint64_t sizeUncompressed;
    int maxLenPosting;
    unsigned int* cand;
    unsigned int nMatches;
    unsigned int candLo;
    unsigned int candHi;
    uint64_t runningSum;  // 64 bits: the sum after document 2^32 - 1 is 2^32

    friend class RepairLoader;
};

#endif
