/*
 * Builds the suffix array with divsufsort in a huge-page block, the C array by counting bytes and
 * summing, and the BWT column by reading the byte before each suffix.
 */
#include "support/lz/suffix_structures.h"

#include <divsufsort.h>

#include "support/lz/large_alloc.h"

#include <cstdint>
#include <cstdlib>

static_assert(sizeof(saidx_t) == sizeof(unsigned int), "divsufsort must fill 32-bit entries");

unsigned int* getSA(const unsigned char* B, unsigned int n, const char*, int*) {
    // divsufsort takes a signed 32-bit length (the assert above pins its entries to 32 bits).
    if (n > INT32_MAX) return nullptr;
    unsigned int* sa = static_cast<unsigned int*>(allocateLarge(sizeof(unsigned int) * n));
    if (!sa) return nullptr;
    if (n > 0 && divsufsort(B, reinterpret_cast<saidx_t*>(sa), static_cast<saidx_t>(n)) != 0) {
        std::free(sa);
        return nullptr;
    }
    return sa;
}

unsigned int* getC(const unsigned int*, const unsigned char* B, unsigned int n) {
    unsigned int* C = static_cast<unsigned int*>(std::calloc(257, sizeof(unsigned int)));
    if (!C) return nullptr;
    // Counting byte b into C[b + 1] and then summing leaves C[c] = bytes below c: B = "aab" gives
    // C['a'] = 0, C['b'] = 2, C[256] = 3.
    for (unsigned int i = 0; i < n; i++) C[B[i] + 1]++;
    for (int c = 1; c <= 256; c++) C[c] += C[c - 1];
    return C;
}

unsigned char* getL(const unsigned int* SA, const unsigned char* B, unsigned int n) {
    unsigned char* L = static_cast<unsigned char*>(allocateLarge(n));
    if (!L) return nullptr;
    for (unsigned int i = 0; i < n; i++) L[i] = SA[i] == 0 ? B[n - 1] : B[SA[i] - 1];
    return L;
}
