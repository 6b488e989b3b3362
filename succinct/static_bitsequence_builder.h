// Factory of bit sequences: lets a structure choose how the bit sequences it
// builds are represented without knowing their class.
#ifndef SUCCINCT_STATIC_BITSEQUENCE_BUILDER_H
#define SUCCINCT_STATIC_BITSEQUENCE_BUILDER_H

#include "succinct/permutation_component/static_bitsequence.h"

class static_bitsequence_builder {
public:
    virtual ~static_bitsequence_builder() = default;
    // A new sequence over the first `length` bits of `bits` (copied), owned by
    // the caller.
    virtual static_bitsequence* build(unsigned int* bits, unsigned int length) = 0;
};

#endif
