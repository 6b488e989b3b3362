// Popcount of 32-bit words, by the byte table or by the CPU instruction.
//
// The instruction is used only when the processor reports it; both ways give
// the same counts.  A hot loop is written once as a generic lambda taking a
// popcount policy and run through withPopcount, which compiles it twice (once
// for processors with POPCNT) and picks the right copy at run time.
#ifndef SUCCINCT_WORD_POPCOUNT_H
#define SUCCINCT_WORD_POPCOUNT_H

#include "succinct/bitrankw32int.h"

#define SUCCINCT_ALWAYS_INLINE inline __attribute__((always_inline))

namespace succinct_detail {

struct TablePopcount {
    static SUCCINCT_ALWAYS_INLINE unsigned int of(unsigned int w) {
        return __popcount_tab[w & 0xff] + __popcount_tab[(w >> 8) & 0xff] +
               __popcount_tab[(w >> 16) & 0xff] + __popcount_tab[w >> 24];
    }
};

// Expands to the POPCNT instruction inside the target("popcnt") copy below.
struct CpuPopcount {
    static SUCCINCT_ALWAYS_INLINE unsigned int of(unsigned int w) { return __builtin_popcount(w); }
};

extern const bool cpuHasPopcount;

template <class Body>
__attribute__((target("popcnt"))) unsigned int withCpuPopcount(const Body& body) {
    return body(CpuPopcount());
}

template <class Body>
unsigned int withTablePopcount(const Body& body) {
    return body(TablePopcount());
}

// `body` must be a generic lambda marked always_inline so that each copy is
// compiled for its target.
template <class Body>
SUCCINCT_ALWAYS_INLINE unsigned int withPopcount(const Body& body) {
    return cpuHasPopcount ? withCpuPopcount(body) : withTablePopcount(body);
}

}  // namespace succinct_detail

#endif
