#include "support/suffix_sort/ds_ssort.h"

#include <divsufsort64.h>

#include <cstdint>
#include <limits>

static_assert(sizeof(unsigned long) == sizeof(saidx64_t),
              "the suffix array has 64-bit entries");

extern "C" int init_ds_ssort(int, int) {
    // divsufsort reads exactly the n text bytes: no room is needed after them.
    return 0;
}

extern "C" int ds_ssort(unsigned char* work, unsigned long* sa, unsigned long n) {
    if (n > static_cast<unsigned long>(std::numeric_limits<saidx64_t>::max())) return -1;
    // Signed and unsigned forms of one integer type may alias each other.
    auto* entries = reinterpret_cast<saidx64_t*>(sa);
    return divsufsort64(work, entries, static_cast<saidx64_t>(n)) == 0 ? 0 : -1;
}
