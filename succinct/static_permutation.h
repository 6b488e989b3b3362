// A permutation of 0 .. n-1 with its inverse.
#ifndef SUCCINCT_STATIC_PERMUTATION_H
#define SUCCINCT_STATIC_PERMUTATION_H

#include <cstdio>

class static_permutation {
public:
    virtual ~static_permutation() = default;
    virtual unsigned int pi(unsigned int i) const = 0;
    // The i with pi(i) = j.
    virtual unsigned int rev_pi(unsigned int j) const = 0;
    virtual int save(FILE* stream) const = 0;
    // Bytes occupied.
    virtual unsigned int size() const = 0;
};

#endif
