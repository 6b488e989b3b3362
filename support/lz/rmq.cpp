#include "support/lz/rmq.h"

RMQ::RMQ(const int* A, unsigned int n) : A(A), n(n) {
    if (n == 0) return;
    unsigned int blocks = ((n - 1) >> BLOCK_LOG) + 1;
    std::vector<unsigned int> base(blocks);
    for (unsigned int k = 0; k < blocks; k++) {
        unsigned int first = k << BLOCK_LOG;
        unsigned int last = first + (1u << BLOCK_LOG) - 1;
        base[k] = scan(first, last < n ? last : n - 1);
    }
    levels.push_back(std::move(base));
    for (unsigned int span = 2; span <= blocks; span *= 2) {
        const std::vector<unsigned int>& below = levels.back();
        std::vector<unsigned int> level(blocks - span + 1);
        for (unsigned int k = 0; k < level.size(); k++) level[k] = better(below[k], below[k + span / 2]);
        levels.push_back(std::move(level));
    }
}

unsigned int RMQ::scan(unsigned int i, unsigned int j) const {
    // Minimum first, then its first position: both loops vectorize.
    int smallest = A[i];
    for (unsigned int p = i + 1; p <= j; p++) smallest = A[p] < smallest ? A[p] : smallest;
    unsigned int p = i;
    while (A[p] != smallest) p++;
    return p;
}

unsigned int RMQ::minpos(unsigned int i, unsigned int j) const {
    if (i > j || j >= n) return NONE;
    unsigned int bi = i >> BLOCK_LOG, bj = j >> BLOCK_LOG;
    if (bi == bj) return scan(i, j);
    unsigned int best = scan(i, ((bi + 1) << BLOCK_LOG) - 1);
    if (bi + 1 < bj) {
        unsigned int count = bj - bi - 1;
        unsigned int l = 31 - __builtin_clz(count);
        const std::vector<unsigned int>& level = levels[l];
        best = better(best, better(level[bi + 1], level[bj - (1u << l)]));
    }
    return better(best, scan(bj << BLOCK_LOG, j));
}
