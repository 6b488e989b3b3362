// Range-minimum positions over an int array that the caller keeps alive.
// The array is cut into blocks of 32 entries; a sparse table over the block
// minima answers the whole blocks of a range and a scan the two partial ends,
// so the structure costs about log2(n/32)/8 bytes per entry.
#ifndef SUPPORT_LZ_RMQ_H
#define SUPPORT_LZ_RMQ_H

#include <vector>

class RMQ {
public:
    static constexpr unsigned int NONE = 0xFFFFFFFFu;

    RMQ(const int* A, unsigned int n);

    // Position of the smallest of A[i .. j] (the leftmost one on ties);
    // NONE when i > j or j >= n.
    unsigned int minpos(unsigned int i, unsigned int j) const;

private:
    static constexpr unsigned int BLOCK_LOG = 5;

    unsigned int scan(unsigned int i, unsigned int j) const;
    unsigned int better(unsigned int a, unsigned int b) const { return A[b] < A[a] ? b : a; }

    const int* A;
    unsigned int n;
    // Level l, entry k: position of the minimum of blocks k .. k + 2^l - 1.
    std::vector<std::vector<unsigned int>> levels;
};

#endif
