// Bit vector over 32-bit words with a one-level rank directory.
//
// Bit i is bit (i mod 32), from the least significant, of word i/32.  A
// vector of n bits uses n/32 + 1 words (one spare word when n is a multiple
// of 32) and every bit at a position >= n must be 0.  The directory keeps,
// for every superblock of `factor` words, the number of set bits before it.
#ifndef SUCCINCT_BITRANKW32INT_H
#define SUCCINCT_BITRANKW32INT_H

#include <cstdio>

// Number of set bits of each byte value.
extern const unsigned char __popcount_tab[256];
// One plus the index of the lowest set bit of each byte value (0 for 0).
extern const unsigned char select_tab[256];

class BitRankW32Int {
public:
    // Keeps `words` (no copy).  factor 0 picks the bit length of n - 1
    // (at least 1); factors above 2^27 - 1 are lowered to it.  When `owner`
    // is set the words are released with delete[].
    BitRankW32Int(unsigned int* words, unsigned int n, bool owner, unsigned int factor);
    // Loads from `stream`; *error receives the load code, and the object is
    // usable only when it is 0 (otherwise it is empty and owns nothing).
    BitRankW32Int(FILE* stream, int* error);
    ~BitRankW32Int();
    BitRankW32Int(const BitRankW32Int&) = delete;
    BitRankW32Int& operator=(const BitRankW32Int&) = delete;

    // Set bits in positions 0..i, i included (i >= n counts all of them).
    unsigned int rank(unsigned int i);
    bool IsBitSet(unsigned int i);
    // Position of the x-th set bit, x counted from 1; n when fewer are set.
    // select(0) is 0xFFFFFFFF, the position before the first.
    unsigned int select(unsigned int x);
    // Smallest set position >= i, or n.
    unsigned int next(unsigned int i);
    // Largest set position <= i, or 0xFFFFFFFF when there is none.
    unsigned int prev(unsigned int i);

    // Stream format: n, factor, n/32 + 1 words, n/(32*factor) + 1 directory
    // entries, all unsigned 32-bit in host order.  save: 0, 20 null stream,
    // 21 short write.  load: 0, 23 null stream, 25 no n, 26 no or zero factor,
    // 1 out of memory, 27 short word array, 28 short or inconsistent directory.
    // A failed load leaves the object as it was.
    int save(FILE* stream);
    int load(FILE* stream);

    // Bits of the words when owned, plus the directory and this record.
    unsigned int SpaceRequirementInBits();

    // Allocates and fills the directory.
    void BuildRank();
    // Set bits in words start .. start + count - 1; words past the end are empty.
    unsigned int BuildRankSub(unsigned int start, unsigned int count);

private:
    unsigned int factor;
    int wordBits;
    unsigned int superblockBits;
    unsigned int* superblockRanks;

public:
    unsigned int* bitArray;
    bool ownsArray;
    unsigned int length;

private:
    unsigned int wordCount;
    // ceil(2^64 / factor), so rank divides by the factor with a multiply.
    unsigned long long factorInverse;
};

#endif
