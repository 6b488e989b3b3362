// Popcount policies for the loops of popcount_kernels.cpp: each loop is an
// always-inline template over a policy, instantiated with TablePopcount in a
// plain function and with CpuPopcount in a target("popcnt") function.
#ifndef SUCCINCT_WORD_POPCOUNT_H
#define SUCCINCT_WORD_POPCOUNT_H

#include <cstdint>
#include <cstring>

#include "succinct/bitrankw32int.h"

#define SUCCINCT_ALWAYS_INLINE inline __attribute__((always_inline))
#define SUCCINCT_WITH_POPCNT __attribute__((target("popcnt")))

namespace succinct_detail {

struct TablePopcount {
    static SUCCINCT_ALWAYS_INLINE unsigned int of(unsigned int w) {
        return __popcount_tab[w & 0xff] + __popcount_tab[(w >> 8) & 0xff] +
               __popcount_tab[(w >> 16) & 0xff] + __popcount_tab[w >> 24];
    }
    static SUCCINCT_ALWAYS_INLINE unsigned int of(uint64_t w) {
        return of(unsigned(w)) + of(unsigned(w >> 32));
    }
};

// Expands to the POPCNT instruction inside a target("popcnt") function.
struct CpuPopcount {
    static SUCCINCT_ALWAYS_INLINE unsigned int of(unsigned int w) { return __builtin_popcount(w); }
    static SUCCINCT_ALWAYS_INLINE unsigned int of(uint64_t w) { return __builtin_popcountll(w); }
};

// Words w and w + 1 as one 64-bit value, word w in the low half.
SUCCINCT_ALWAYS_INLINE uint64_t wordPair(const unsigned int* words, unsigned int w) {
    uint64_t pair;
    memcpy(&pair, words + w, sizeof pair);
    return pair;
}

// Set bits in words [from, to), two words per step.
template <class Pop>
SUCCINCT_ALWAYS_INLINE unsigned int countRange(const unsigned int* words, unsigned int from,
                                               unsigned int to) {
    unsigned int total = 0;
    for (; from + 2 <= to; from += 2) total += Pop::of(wordPair(words, from));
    if (from < to) total += Pop::of(words[from]);
    return total;
}

}  // namespace succinct_detail

#endif
