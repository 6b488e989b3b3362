// Range-minimum positions over an int array that the caller keeps alive.
// The array is cut into blocks of 32 entries and those into superblocks of
// 32 blocks.  Each block keeps its minimum and where it is; a sparse table
// over the superblock minima answers whole superblocks, and scans answer the
// partial blocks and superblocks at the two ends (each at most 32 adjacent
// values, so the reads of a query do not wait on one another).  About a
// sixth of a byte per entry.
#ifndef SUPPORT_LZ_RMQ_H
#define SUPPORT_LZ_RMQ_H

#include <vector>

#include "support/lz/large_alloc.h"

class RMQ {
public:
    static constexpr unsigned int NONE = 0xFFFFFFFFu;

    RMQ(const int* A, unsigned int n);

    // Position of the smallest of A[i .. j] (the leftmost one on ties);
    // NONE when i > j or j >= n.
    unsigned int minpos(unsigned int i, unsigned int j) const;

private:
    static constexpr unsigned int BLOCK_LOG = 5;
    static constexpr unsigned int SUPER_LOG = 5;  // blocks per superblock, log2

    // First index of the smallest of values[i .. j].
    static unsigned int scan(const int* values, unsigned int i, unsigned int j);
    // Position of the smallest of A over the whole blocks x .. y.
    unsigned int blocks(unsigned int x, unsigned int y) const;
    unsigned int better(unsigned int a, unsigned int b) const { return A[b] < A[a] ? b : a; }

    const int* A;
    unsigned int n;
    // Position in A of the smallest value of block k.
    unsigned int blockWhere(unsigned int k) const { return (k << BLOCK_LOG) + blockOffset[k]; }

    std::vector<int, LargeAllocator<int>> blockMin;                       // smallest value of each block
    std::vector<unsigned char, LargeAllocator<unsigned char>> blockOffset;  // and where it lies in the block
    // Level l, entry k: position in A of the minimum of superblocks k .. k + 2^l - 1.
    std::vector<std::vector<unsigned int>> levels;
};

#endif
