// A permutation of 0 .. n-1 with its inverse.  The operations are not
// const, so that an implementation may keep state (a cache, a cursor)
// between calls.
#ifndef SUCCINCT_STATIC_PERMUTATION_H
#define SUCCINCT_STATIC_PERMUTATION_H

#include <cstdio>

class static_permutation {
public:
    virtual ~static_permutation() = default;
    virtual unsigned int pi(unsigned int i) = 0;
    // The i with pi(i) = j.
    virtual unsigned int rev_pi(unsigned int j) = 0;
    virtual int save(FILE* stream) = 0;
    // Bytes occupied.
    virtual unsigned int size() = 0;
};

#endif
