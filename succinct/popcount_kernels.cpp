#include "succinct/popcount_kernels.h"

#include "succinct/word_popcount.h"

namespace succinct_detail {

const bool cpuHasPopcount = [] {
    __builtin_cpu_init();  // this runs among the static constructors
    return __builtin_cpu_supports("popcnt") != 0;
}();

namespace {

template <class Pop>
SUCCINCT_ALWAYS_INLINE unsigned int countWordsWith(const unsigned int* words, unsigned int wordCount,
                                                   unsigned int start, unsigned int count) {
    if (start >= wordCount) return 0;
    const unsigned int end = count > wordCount - start ? wordCount : start + count;
    return countRange<Pop>(words, start, end);
}

// The directory entry of p's superblock, plus its whole words before p two
// at a time, plus the bits before p of the last one or two words under one
// mask.  Only the words up to p are read: on large vectors the cache misses
// of a longer fixed scan cost more than the mispredicted loop exit.
template <class Pop>
SUCCINCT_ALWAYS_INLINE unsigned int rankWith(const unsigned int* words, unsigned int wordCount,
                                             const unsigned int* dir, unsigned int factor,
                                             FactorDivider divider, unsigned int p) {
    const unsigned int last = p / 32;
    const unsigned int s = divider.divide(last);
    unsigned int r = dir[s];
    unsigned int w = s * factor;
    for (; w + 2 <= last; w += 2) r += Pop::of(wordPair(words, w));
    const unsigned int before = p - 32 * w;  // w is last or last - 1
    if (w + 1 < wordCount) return r + Pop::of(wordPair(words, w) & ((uint64_t(1) << before) - 1));
    return r + Pop::of(words[w] & ((1u << before) - 1));  // w = last is the final word
}

template <class Pop>
SUCCINCT_ALWAYS_INLINE unsigned int findWordWith(const unsigned int* words, unsigned int wordCount,
                                                 unsigned int* w, unsigned int x) {
    for (unsigned int i = *w; i < wordCount; ++i) {
        const unsigned int c = Pop::of(words[i]);
        if (x <= c) {
            *w = i;
            return x;
        }
        x -= c;
    }
    return 0;
}

}  // namespace

unsigned int countWordsTable(const unsigned int* words, unsigned int wordCount, unsigned int start,
                             unsigned int count) {
    return countWordsWith<TablePopcount>(words, wordCount, start, count);
}
SUCCINCT_WITH_POPCNT unsigned int countWordsCpu(const unsigned int* words, unsigned int wordCount,
                                                unsigned int start, unsigned int count) {
    return countWordsWith<CpuPopcount>(words, wordCount, start, count);
}

unsigned int rankTable(const unsigned int* words, unsigned int wordCount, const unsigned int* dir,
                       unsigned int factor, FactorDivider divider, unsigned int p) {
    return rankWith<TablePopcount>(words, wordCount, dir, factor, divider, p);
}
SUCCINCT_WITH_POPCNT unsigned int rankCpu(const unsigned int* words, unsigned int wordCount,
                                          const unsigned int* dir, unsigned int factor,
                                          FactorDivider divider, unsigned int p) {
    return rankWith<CpuPopcount>(words, wordCount, dir, factor, divider, p);
}

unsigned int findWordTable(const unsigned int* words, unsigned int wordCount, unsigned int* w,
                           unsigned int x) {
    return findWordWith<TablePopcount>(words, wordCount, w, x);
}
SUCCINCT_WITH_POPCNT unsigned int findWordCpu(const unsigned int* words, unsigned int wordCount,
                                              unsigned int* w, unsigned int x) {
    return findWordWith<CpuPopcount>(words, wordCount, w, x);
}

}  // namespace succinct_detail
