// The popcount loops of BitRankW32Int, each built twice: with the byte
// table (any x86-64) and with the POPCNT instruction (used only when the
// processor has it).  Both give the same answers; the dispatchers below
// pick one.
#ifndef SUCCINCT_POPCOUNT_KERNELS_H
#define SUCCINCT_POPCOUNT_KERNELS_H

// Internal to the library: calls to them stay direct, without the PLT.
#pragma GCC visibility push(hidden)

namespace succinct_detail {

extern const bool cpuHasPopcount;

// Division of a 32-bit word index by a fixed factor with one multiply: the
// quotient a / d is the high half of a * ceil(2^64 / d) for every 32-bit a.
// A hardware division would dominate the cost of rank.
struct FactorDivider {
    unsigned long long inverse;  // 0 stands for the factor 1

    static unsigned long long inverseOf(unsigned int factor) {
        return factor <= 1 ? 0 : ~0ull / factor + 1;
    }
    unsigned int divide(unsigned int a) const {
        return inverse ? unsigned((static_cast<unsigned __int128>(inverse) * a) >> 64) : a;
    }
};

// Set bits in words [start, start + count); words at or past wordCount are empty.
unsigned int countWordsTable(const unsigned int* words, unsigned int wordCount, unsigned int start,
                             unsigned int count);
unsigned int countWordsCpu(const unsigned int* words, unsigned int wordCount, unsigned int start,
                           unsigned int count);

// Set bits in positions [0, p), 1 <= p < 32 * wordCount, from the
// directory of superblocks of `factor` words.
unsigned int rankTable(const unsigned int* words, unsigned int wordCount, const unsigned int* dir,
                       unsigned int factor, FactorDivider divider, unsigned int p);
unsigned int rankCpu(const unsigned int* words, unsigned int wordCount, const unsigned int* dir,
                     unsigned int factor, FactorDivider divider, unsigned int p);

// From word *w on, finds the word holding the x-th set bit (x >= 1): stores
// its index in *w and returns the rank of the bit within it, or returns 0
// when the words run out first.
unsigned int findWordTable(const unsigned int* words, unsigned int wordCount, unsigned int* w,
                           unsigned int x);
unsigned int findWordCpu(const unsigned int* words, unsigned int wordCount, unsigned int* w,
                         unsigned int x);

inline unsigned int countWords(const unsigned int* words, unsigned int wordCount, unsigned int start,
                               unsigned int count) {
    return cpuHasPopcount ? countWordsCpu(words, wordCount, start, count)
                          : countWordsTable(words, wordCount, start, count);
}

inline unsigned int rankBefore(const unsigned int* words, unsigned int wordCount,
                               const unsigned int* dir, unsigned int factor,
                               FactorDivider divider, unsigned int p) {
    return cpuHasPopcount ? rankCpu(words, wordCount, dir, factor, divider, p)
                          : rankTable(words, wordCount, dir, factor, divider, p);
}

inline unsigned int findWord(const unsigned int* words, unsigned int wordCount, unsigned int* w,
                             unsigned int x) {
    return cpuHasPopcount ? findWordCpu(words, wordCount, w, x) : findWordTable(words, wordCount, w, x);
}

}  // namespace succinct_detail

#pragma GCC visibility pop

#endif
