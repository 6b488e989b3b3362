// Suffix array, C array and BWT of a byte string B[0 .. n-1].  Arrays are
// malloc'ed and handed to the caller (free()); null means out of memory.
#ifndef SUPPORT_LZ_SUFFIX_STRUCTURES_H
#define SUPPORT_LZ_SUFFIX_STRUCTURES_H

// The suffixes of B in lexicographic order of unsigned bytes.  fileName
// names the file that holds B; the array is always built afresh, so the name
// and the int out-parameter are not used.
unsigned int* getSA(const unsigned char* B, unsigned int n, const char* fileName, int* unused);

// 257 entries: C[c] = number of bytes of B smaller than c (C[256] = n).
unsigned int* getC(const unsigned int* SA, const unsigned char* B, unsigned int n);

// The BWT column: L[i] = B[SA[i] - 1], or B[n - 1] when SA[i] = 0.
unsigned char* getL(const unsigned int* SA, const unsigned char* B, unsigned int n);

#endif
