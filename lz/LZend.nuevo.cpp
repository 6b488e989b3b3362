/*
 * Answers Occ from two tables: 32-bit counts every 65536 BWT bytes and 16-bit counts every 512,
 * each relative to the latest 32-bit count. The two are added, and then the bytes between the
 * nearer sample and i are counted. The construction callback prints each stage and times the
 * suffix array with startTime and endTime. The tables are built before buildShortPatterns, which
 * calls Occ. parse sums the time of each step kind in a StepClock.
 */
#include "lz/LZend.nuevo.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "lz/fatal.h"
#include "lz/lzend_common.h"
#include "support/lz/large_alloc.h"
#include "support/lz/timer.h"

namespace {

constexpr unsigned int BLOCK_LOG = 9;   // 512 bytes per block count
// A 16-bit block count covers at most the 65536 - 512 = 65024 bytes since its super count, so it
// never overflows.
constexpr unsigned int SUPER_LOG = 16;  // 65536 bytes per super count

// Timer sums of the parse; a step is timed alone, between start and stop.
struct StepClock {
    long long bws = 0, rmq = 0, tree = 0, pi = 0;
    void start() { startTime(); }
    void stop(long long& sum) { sum += endTime2(); }
    // stop(sum), then start() at the same instant.
    void lap(long long& sum) { sum += restartTime(); }
};

void trace(const char* line) { std::cout << line << std::endl; }

}  // namespace

// The callback reads n, which the LZparser part has set before the LZendBase constructor calls it.
LZEnd2::LZEnd2(const char* fileName) : LZendBase(fileName, [this](Stage stage, const unsigned int*) {
    switch (stage) {
        case Stage::BeforeReverse:
            trace(" call to create reverseText (from LZEnd2::LZEnd2)\n**********************");
            break;
        case Stage::BeforeSuffixArray:
            // Paired with endTime at AfterSuffixArray, so only getSA is timed.
            startTime();
            std::cout << " to create SA (LZEnd2::call to getSA(--* text_len: " << n
                      << " ** -)\n**********************" << std::endl;
            break;
        case Stage::AfterSuffixArray:
            endTime();
            trace("sa\n**********************");
            std::fflush(stderr);
            std::fflush(stdout);
            break;
        case Stage::BeforeCharCounts:
            trace("  LZEnd2::call to getC(---)  \n*********************");
            break;
        case Stage::BeforeBwt:
            trace("  LZEnd2::call to getL(---)  \n*********************");
            break;
        case Stage::AfterBwt:
            trace("  LZEnd2::call to getL(---) ends  \n*********************");
            break;
        case Stage::BeforePermutation:
            trace("  LZEnd2::call to static_permutation_mrrr(---)  \n*********************");
            break;
    }
}) {
    trace("  LZEnd2::call to precomputeOcc(---)  \n*********************");
    precomputeOcc(&superCounts, &blockCounts, n);
    trace("  LZEnd2::call to new RMQ(---)  \n*********************");
    buildRmq();
    buildShortPatterns();
}

LZEnd2::~LZEnd2() {
    std::free(superCounts);
    std::free(blockCounts);
}

void LZEnd2::precomputeOcc(unsigned int** super, unsigned short** blocks, unsigned int n) {
    // With n = 200000 there are 4 super rows and 391 block rows.
    size_t superRows = (n >> SUPER_LOG) + 1, blockRows = (n >> BLOCK_LOG) + 1;
    unsigned int* superTable =
        orDie(static_cast<unsigned int*>(allocateLargeZeroed(superRows * 256, sizeof(unsigned int))), "occurrence table");
    unsigned short* blockTable =
        orDie(static_cast<unsigned short*>(allocateLargeZeroed(blockRows * 256, sizeof(unsigned short))), "occurrence table");
    // After pass j, running holds the counts of bwt[0 .. 512j - 1].
    unsigned int running[256] = {};
    const unsigned int blocksPerSuper = 1u << (SUPER_LOG - BLOCK_LOG);
    for (size_t j = 1; j < blockRows; j++) {
        for (size_t k = (j - 1) << BLOCK_LOG; k < j << BLOCK_LOG; k++) running[bwt[k]]++;
        unsigned int* superRow = superTable + (j / blocksPerSuper) * 256;
        // At a multiple of 128 the super row is written first, so that block row comes out zero.
        // Super row 0 stays zero from the allocation.
        if (j % blocksPerSuper == 0)
            for (int c = 0; c < 256; c++) superRow[c] = running[c];
        unsigned short* blockRow = blockTable + j * 256;
        for (int c = 0; c < 256; c++) blockRow[c] = static_cast<unsigned short>(running[c] - superRow[c]);
    }
    *super = superTable;
    *blocks = blockTable;
}

unsigned int LZEnd2::Occ(unsigned char c, unsigned int i) {
    if (i == 0) return 0;
    unsigned int block = (i - 1) >> BLOCK_LOG;
    unsigned int start = block << BLOCK_LOG, end = start + (1u << BLOCK_LOG);
    auto sampled = [&](unsigned int j) {
        return blockCounts[static_cast<size_t>(j) * 256 + c] +
               superCounts[static_cast<size_t>(j >> (SUPER_LOG - BLOCK_LOG)) * 256 + c];
    };
    // Count from the nearer sample: the one after i when it exists and is closer.
    if (end <= n && end - i < i - start) return sampled(block + 1) - lzend::countByte(bwt, i, end, c);
    return sampled(block) + lzend::countByte(bwt, start, i, c);
}

void LZEnd2::prefetchOcc(unsigned char c, unsigned int i) const {
    if (i == 0) return;
    unsigned int block = (i - 1) >> BLOCK_LOG;
    unsigned int start = block << BLOCK_LOG, end = start + (1u << BLOCK_LOG);
    // Mirrors Occ's choice of sample, so the rows and the bytes Occ will count are the ones pulled
    // in.
    if (end <= n && end - i < i - start) block++, start = i;
    else end = i;
    __builtin_prefetch(&blockCounts[static_cast<size_t>(block) * 256 + c]);
    __builtin_prefetch(&superCounts[static_cast<size_t>(block >> (SUPER_LOG - BLOCK_LOG)) * 256 + c]);
    lzend::prefetchBytes(bwt, start, end);
}

int LZEnd2::parse() {
    StepClock clock;
    unsigned long long work = lzend::parse(*this, clock);
    // The sums are divided by 1000000 before printing.
    std::cout << "RMQ : " << clock.rmq / 1000000.0 << "\n"
              << "Tree: " << clock.tree / 1000000.0 << "\n"
              << "BWS : " << clock.bws / 1000000.0 << "\n"
              << "Pi  : " << clock.pi / 1000000.0 << "\n"
              << "Total work done: " << work << "\n";
    return phrases;
}
