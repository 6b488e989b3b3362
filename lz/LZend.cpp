/*
 * Answers Occ for the LZ-End parse from a flat table of byte counts sampled every 768 BWT bytes,
 * then counts the stretch between the nearer sample and i directly. The table is built after the
 * base has made the BWT and before buildShortPatterns, which calls Occ.
 */
#include "lz/LZend.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "lz/fatal.h"
#include "lz/lzend_common.h"
#include "support/lz/large_alloc.h"

namespace {

// occSampling as the constructor sets it: a constant divides by multiplying.
constexpr unsigned int SAMPLING = 768;

}  // namespace

unsigned int getMax(const unsigned int* values, unsigned int from, unsigned int to) {
    if (to < from) return 0xFFFFFFFFu;
    unsigned int best = from;
    // i != 0 ends the loop when i wraps past 0xFFFFFFFF, so to = 0xFFFFFFFF still terminates.
    for (unsigned int i = from + 1; i <= to && i != 0; i++)
        if (values[i] > values[best]) best = i;
    return best;
}

LZend::LZend(const char* fileName)
    : LZendBase(fileName, [](Stage stage, const unsigned int* sa) {
          if (stage == Stage::AfterSuffixArray) std::cout << sa[0] << "\n";
      }) {
    // Occ and prefetchOcc use the constant SAMPLING, so the table must be built with this same
    // step.
    occSampling = SAMPLING;
    occTable = precomputeOcc(occSampling, n);
    buildRmq();
    buildShortPatterns();
}

LZend::~LZend() { std::free(occTable); }

int* LZend::precomputeOcc(unsigned int step, unsigned int n) {
    // Row j holds the counts of bwt[0 .. step*j - 1]. With n = 2000 and step 768 there are 3 rows,
    // for 0, 768 and 1536 bytes.
    unsigned int rows = n / step + 1;
    int* table =
        orDie(static_cast<int*>(allocateLargeZeroed(static_cast<size_t>(rows) * 256, sizeof(int))), "occurrence table");
    for (unsigned int j = 1; j < rows; j++) {
        int* row = table + static_cast<size_t>(j) * 256;
        std::copy(row - 256, row, row);
        for (unsigned int k = (j - 1) * step; k < j * step; k++) row[bwt[k]]++;
    }
    return table;
}

unsigned int LZend::Occ(unsigned char c, unsigned int i) {
    if (i == 0) return 0;
    // (i - 1) puts a multiple of SAMPLING into the block it ends. For i = 768 this gives block 0,
    // and since end - i = 0 the answer is row 1 less an empty count.
    unsigned int block = (i - 1) / SAMPLING;
    unsigned int start = block * SAMPLING, end = start + SAMPLING;
    // Count from the nearer sample: the one after i when it exists and is closer.
    if (end <= n && end - i < i - start)
        return occTable[static_cast<size_t>(block + 1) * 256 + c] - lzend::countByte(bwt, i, end, c);
    return occTable[static_cast<size_t>(block) * 256 + c] + lzend::countByte(bwt, start, i, c);
}

void LZend::prefetchOcc(unsigned char c, unsigned int i) const {
    if (i == 0) return;
    unsigned int block = (i - 1) / SAMPLING;
    unsigned int start = block * SAMPLING, end = start + SAMPLING;
    if (end <= n && end - i < i - start) block++, start = i;
    else end = i;
    __builtin_prefetch(&occTable[static_cast<size_t>(block) * 256 + c]);
    lzend::prefetchBytes(bwt, start, end);
}

int LZend::parse() {
    lzend::NoClock clock;
    unsigned long long work = lzend::parse(*this, clock);
    std::cout << "Total work done: " << work << "\n";
    return phrases;
}
