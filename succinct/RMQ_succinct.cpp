#include "succinct/RMQ_succinct.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const unsigned int kShapes = 1430;  // Cartesian-tree shapes of 8 elements

inline unsigned int floorLog2(unsigned int x) {
    if (x >= 1u << 24) return RMQ_succinct::LogTable256[x >> 24] + 24;
    if (x >= 1u << 16) return RMQ_succinct::LogTable256[(x >> 16) & 0xff] + 16;
    if (x >= 1u << 8) return RMQ_succinct::LogTable256[x >> 8] + 8;
    return RMQ_succinct::LogTable256[x];
}

}  // namespace

RMQ_succinct::RMQ_succinct(int* a, unsigned int n)
    : array(a), n(n), blockMin(nullptr), blockLevels(0), superMin(nullptr), superLevels(0),
      microType(nullptr), microMasks(nullptr), microSize(8), blockSize(16), superSize(256),
      numBlocks((n - 1) / 16 + 1), numSuper((n - 1) / 256 + 1), numMicro((n - 1) / 8 + 1) {
    // Fewer than 8 blocks leave the block table levels without entries
    // (n = 0 wraps the counts, so it is refused by length, not count).
    if (n <= 112) {
        fputs("Array too small...exit\n", stderr);
        exit(-1);
    }
    try {
        buildMicroblocks();
        buildBlockAndSuperTables();
    } catch (...) {  // out of memory: keep nothing
        release();
        throw;
    }
}

RMQ_succinct::~RMQ_succinct() { release(); }

void RMQ_succinct::release() {
    delete[] microType;
    delete[] microMasks;
    if (blockMin != nullptr)
        for (unsigned int k = 0; k < blockLevels; ++k) delete[] blockMin[k];
    delete[] blockMin;
    if (superMin != nullptr)
        for (unsigned int k = 0; k < superLevels; ++k) delete[] superMin[k];
    delete[] superMin;
}

void RMQ_succinct::buildMicroblocks() {
    microType = new unsigned short[numMicro];
    microMasks = new unsigned char[kShapes][8];
    for (unsigned int s = 0; s < kShapes; ++s) microMasks[s][0] = 1;  // masks not computed yet

    int R[9];                   // values on the rightmost path, bottom sentinel first
    unsigned int positions[8];  // the same path as positions, for the masks
    for (unsigned int z = 0; z < numMicro; ++z) {
        const unsigned int j0 = z * microSize;
        const unsigned int L = std::min(microSize, n - j0);

        // Rank of the pop sequence among all ballot paths: the shape number.
        R[0] = minus_infinity;
        R[1] = array[j0];
        unsigned int p = 8, q = 7, t = 0;
        for (unsigned int e = 1; e < L; ++e) {
            const int x = array[j0 + e];
            --q;
            while (R[p - q - 1] > x) {
                t += Catalan[q][p];
                --p;
            }
            R[p - q] = x;
        }
        microType[z] = (unsigned short)t;

        unsigned char* mask = microMasks[t];
        if (mask[0] != 1) continue;
        mask[0] = 0;
        unsigned int top = 0;
        for (unsigned int e = 0; e < L; ++e) {
            while (top > 0 && array[positions[top - 1]] > array[j0 + e]) --top;
            if (top == 0) {
                mask[e] = 0;
            } else {
                const unsigned int left = positions[top - 1] - j0;
                mask[e] = (unsigned char)((1u << left) | mask[left]);
            }
            positions[top++] = j0 + e;
        }
    }
}

void RMQ_succinct::buildBlockAndSuperTables() {
    blockLevels = (unsigned int)std::floor(std::log2(double(superSize / blockSize)));
    superLevels = (unsigned int)std::floor(std::log2(double(numSuper))) + 1;
    blockMin = new unsigned char*[blockLevels]();
    superMin = new unsigned int*[superLevels]();
    for (unsigned int k = 0; k < blockLevels; ++k) blockMin[k] = new unsigned char[numBlocks];
    for (unsigned int k = 0; k < superLevels; ++k) superMin[k] = new unsigned int[numSuper];

    // Leftmost minimum of every block (moving only on a strictly smaller
    // value), then of every superblock from the minima of its blocks.  The
    // minimum values are kept aside so that the higher levels compare them
    // without reading the array again.
    std::vector<int> blockValue(numBlocks), superValue(numSuper);
    const unsigned int blocksPerSuper = superSize / blockSize;
    for (unsigned int d = 0; d < numBlocks; ++d) {
        const unsigned int start = d * blockSize;
        const unsigned int end = std::min(start + blockSize, n);
        unsigned int best = start;
        int value = array[start];
        for (unsigned int p = start + 1; p < end; ++p) {
            const bool smaller = array[p] < value;  // kept branch-free: minima move at random
            best = smaller ? p : best;
            value = smaller ? array[p] : value;
        }
        blockMin[0][d] = (unsigned char)(best - start);
        blockValue[d] = value;
        const unsigned int l = d / blocksPerSuper;
        if (d % blocksPerSuper == 0 || value < superValue[l]) {
            superMin[0][l] = best;
            superValue[l] = value;
        }
    }

    // Level k spans 2^k blocks: the left half's minimum unless the right
    // half's is strictly smaller.  Values are updated in place: entry d + c
    // is still of level k - 1 when entry d reads it.
    for (unsigned int k = 1; k < blockLevels; ++k) {
        const unsigned int c = 1u << (k - 1);
        for (unsigned int d = 0; d < numBlocks - c; ++d) {
            const bool left = blockValue[d] <= blockValue[d + c];
            blockMin[k][d] = left ? blockMin[k - 1][d]
                                  : (unsigned char)(blockMin[k - 1][d + c] + blockSize * c);
            blockValue[d] = left ? blockValue[d] : blockValue[d + c];
        }
        for (unsigned int d = numBlocks - c; d < numBlocks; ++d) blockMin[k][d] = blockMin[k - 1][d];
    }

    for (unsigned int k = 1; k < superLevels; ++k) {
        const unsigned int c = 1u << (k - 1);
        for (unsigned int d = 0; d < numSuper - c; ++d) {
            const bool left = superValue[d] <= superValue[d + c];
            superMin[k][d] = left ? superMin[k - 1][d] : superMin[k - 1][d + c];
            superValue[d] = left ? superValue[d] : superValue[d + c];
        }
        for (unsigned int d = numSuper - c; d < numSuper; ++d) superMin[k][d] = superMin[k - 1][d];
    }
}

unsigned int RMQ_succinct::clearbits(unsigned char x, unsigned int k) { return x & HighestBitsSet[k]; }

unsigned int RMQ_succinct::lsb(unsigned char x) { return LSBTable256[x]; }

unsigned int RMQ_succinct::log2fast(unsigned int x) { return floorLog2(x); }

// Minimum of positions x..y of microblock z: the lowest chain member of y
// at or after x, or y itself.
unsigned int RMQ_succinct::micro(unsigned int z, unsigned int x, unsigned int y) const {
    const unsigned int w = microMasks[microType[z]][y] & HighestBitsSet[x];
    return z * microSize + (w != 0 ? unsigned(LSBTable256[w]) : y);
}

// Minimum of whole blocks x..y (at most 16 of them): two overlapping spans.
unsigned int RMQ_succinct::blocks(unsigned int x, unsigned int y) const {
    const unsigned int k = floorLog2(y - x);
    const unsigned int w = y + 1 - (1u << k);
    return leastOf(x * blockSize + blockMin[k][x], w * blockSize + blockMin[k][w]);
}

// The order of examination fixes which of equal minima is returned: m moves
// only to strictly smaller values, table lookups keep their left candidate.
unsigned int RMQ_succinct::query(unsigned int i, unsigned int j) {
    const unsigned int mi = i / microSize, mj = j / microSize;
    if (mi == mj) return micro(mi, i - mi * microSize, j - mi * microSize);
    unsigned int m = micro(mi, i - mi * microSize, microSize - 1);
    m = leastOf(m, micro(mj, 0, j - mj * microSize));
    if (mj == mi + 1) return m;

    const unsigned int bi = i / blockSize, bj = j / blockSize;
    if (i < bi * blockSize + microSize) m = leastOf(m, micro(mi + 1, 0, microSize - 1));
    if (j >= bj * blockSize + microSize) m = leastOf(m, micro(mj - 1, 0, microSize - 1));
    if (bj - bi <= 1) return m;

    unsigned int c;
    if (blockSize * (bj - bi - 1) <= superSize) {
        c = blocks(bi + 1, bj - 1);
    } else {
        const unsigned int si = i / superSize, sj = j / superSize;
        const unsigned int blocksPerSuper = superSize / blockSize;
        const unsigned int firstOfNext = blocksPerSuper * (si + 1);
        const unsigned int firstOfLast = blocksPerSuper * sj;
        c = leastOf(blocks(bi + 1, firstOfNext), blocks(firstOfLast - 1, bj - 1));
        if (si + 1 < sj) {
            const unsigned int k = floorLog2(sj - si - 2);
            c = leastOf(c, leastOf(superMin[k][si + 1], superMin[k][sj - (1u << k)]));
        }
    }
    return leastOf(m, c);
}
