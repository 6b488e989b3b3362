// A read-only bit sequence with rank, as the permutation component uses it.
#ifndef SUCCINCT_PERMUTATION_COMPONENT_STATIC_BITSEQUENCE_H
#define SUCCINCT_PERMUTATION_COMPONENT_STATIC_BITSEQUENCE_H

#include <cstdio>

class static_bitsequence {
public:
    virtual ~static_bitsequence() = default;
    // Number of bits.
    virtual unsigned int length() const = 0;
    virtual bool access(unsigned int i) const = 0;
    // Set bits in positions 0 .. i, i included.
    virtual unsigned int rank1(unsigned int i) const = 0;
    // Bytes the sequence occupies.
    virtual unsigned int size() const = 0;
    // 0 when everything was written.
    virtual int save(FILE* stream) const = 0;
};

#endif
