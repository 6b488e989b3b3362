/*
 * Builds each block's minimum and its offset, then a sparse table over the superblock minima.
 * minpos scans the partial blocks at each end and hands any whole blocks between to blocks(),
 * which scans partial superblocks and reads two overlapping sparse-table entries. Ties go leftmost
 * throughout: scan returns the first index, and better keeps its first argument unless the second
 * is strictly smaller, with the left candidate always passed first.
 */
#include "support/lz/rmq.h"

RMQ::RMQ(const int* A, unsigned int n) : A(A), n(n) {
    if (n == 0) return;
    // Rounds up: n = 100 gives 4 blocks, the last holding only positions 96..99, hence the clamp
    // to n - 1 below.
    unsigned int blockCount = ((n - 1) >> BLOCK_LOG) + 1;
    blockMin.resize(blockCount);
    blockOffset.resize(blockCount);
    for (unsigned int k = 0; k < blockCount; k++) {
        unsigned int first = k << BLOCK_LOG;
        unsigned int last = first + (1u << BLOCK_LOG) - 1;
        unsigned int at = first + scan(A + first, 0, (last < n ? last : n - 1) - first);
        blockOffset[k] = static_cast<unsigned char>(at - first);
        blockMin[k] = A[at];
    }
    unsigned int superCount = ((blockCount - 1) >> SUPER_LOG) + 1;
    std::vector<unsigned int> base(superCount);
    for (unsigned int k = 0; k < superCount; k++) {
        unsigned int first = k << SUPER_LOG;
        unsigned int last = first + (1u << SUPER_LOG) - 1;
        // base[k] is a position in A rather than a block number: blockWhere turns the winning
        // block into where its minimum lies.
        base[k] = blockWhere(first + scan(blockMin.data() + first, 0, (last < blockCount ? last : blockCount - 1) - first));
    }
    levels.push_back(std::move(base));
    // Level l has superCount - 2^l + 1 entries, each joining two halves from the level below; with
    // 5 superblocks, spans 2 and 4 give 4 and 2 entries.
    for (unsigned int span = 2; span <= superCount; span *= 2) {
        const std::vector<unsigned int>& below = levels.back();
        std::vector<unsigned int> level(superCount - span + 1);
        for (unsigned int k = 0; k < level.size(); k++) level[k] = better(below[k], below[k + span / 2]);
        levels.push_back(std::move(level));
    }
}

unsigned int RMQ::scan(const int* values, unsigned int i, unsigned int j) {
    // Minimum first, then its first index: both loops vectorize.
    int smallest = values[i];
    for (unsigned int p = i + 1; p <= j; p++) smallest = values[p] < smallest ? values[p] : smallest;
    unsigned int p = i;
    while (values[p] != smallest) p++;
    return p;
}

unsigned int RMQ::blocks(unsigned int x, unsigned int y) const {
    unsigned int sx = x >> SUPER_LOG, sy = y >> SUPER_LOG;
    // Within one superblock or two adjacent ones, at most 64 block minima are scanned directly.
    if (sy - sx <= 1) return blockWhere(scan(blockMin.data(), x, y));
    unsigned int best = blockWhere(scan(blockMin.data(), x, ((sx + 1) << SUPER_LOG) - 1));
    unsigned int count = sy - sx - 1;
    // Two runs of 2^l superblocks, one from sx + 1 and one ending at sy - 1, overlap and cover
    // them all: count = 5 gives l = 2, runs sx+1..sx+4 and sx+2..sx+5.
    unsigned int l = 31 - __builtin_clz(count);
    const std::vector<unsigned int>& level = levels[l];
    best = better(best, better(level[sx + 1], level[sy - (1u << l)]));
    return better(best, blockWhere(scan(blockMin.data(), sy << SUPER_LOG, y)));
}

unsigned int RMQ::minpos(unsigned int i, unsigned int j) const {
    if (i > j || j >= n) return NONE;
    unsigned int bi = i >> BLOCK_LOG, bj = j >> BLOCK_LOG;
    if (bi == bj) return scan(A, i, j);
    unsigned int best = scan(A, i, ((bi + 1) << BLOCK_LOG) - 1);
    // blocks() is asked only when at least one whole block lies between the two partial ones.
    if (bi + 1 < bj) best = better(best, blocks(bi + 1, bj - 1));
    return better(best, scan(A, bj << BLOCK_LOG, j));
}
