#include "lz/LZend.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "lz/lzend_common.h"
#include "succinct/static_bitsequence_builder_brw32.h"
#include "succinct/static_permutation_mrrr.h"

unsigned int getMax(const unsigned int* values, unsigned int from, unsigned int to) {
    if (to < from) return 0xFFFFFFFFu;
    unsigned int best = from;
    for (unsigned int i = from + 1; i <= to && i != 0; i++)
        if (values[i] > values[best]) best = i;
    return best;
}

LZend::LZend(const char* fileName) : LZparser(fileName) {
    lzend::ReversedIndex index =
        lzend::buildReversedIndex(text, n, fileName, [](lzend::Stage stage, const unsigned int* sa) {
            if (stage == lzend::Stage::AfterSuffixArray) std::cout << sa[0] << "\n";
        });
    suffixArray = index.prefixLengths;
    charCounts = index.charCounts;
    bwt = index.bwt;
    static_bitsequence_builder* builder = new static_bitsequence_builder_brw32(20);
    permutation = new static_permutation_mrrr(suffixArray, n, 32, builder);
    delete builder;
    occSampling = 768;
    occTable = precomputeOcc(occSampling, n);
    rmq = new RMQ(reinterpret_cast<const int*>(suffixArray), n);
}

LZend::~LZend() {
    std::free(suffixArray);
    std::free(charCounts);
    std::free(bwt);
    std::free(occTable);
    delete rmq;
    delete permutation;
}

unsigned int LZend::add_bits(unsigned int, unsigned int length) {
    return log(phrases) + logSigma + log(length) + 2 * log(log(length)) - 2;
}

int* LZend::precomputeOcc(unsigned int step, unsigned int n) {
    unsigned int rows = n / step + 1;
    int* table = orDie(static_cast<int*>(std::calloc(static_cast<size_t>(rows) * 256, sizeof(int))), "occurrence table");
    for (unsigned int j = 1; j < rows; j++) {
        int* row = table + static_cast<size_t>(j) * 256;
        std::copy(row - 256, row, row);
        for (unsigned int k = (j - 1) * step; k < j * step; k++) row[bwt[k]]++;
    }
    return table;
}

unsigned int LZend::Occ(unsigned char c, unsigned int i) {
    if (i == 0) return 0;
    unsigned int block = (i - 1) / occSampling;
    unsigned int start = block * occSampling, end = start + occSampling;
    // Count from the nearer sample: the one after i when it exists and is closer.
    if (end <= n && end - i < i - start)
        return occTable[static_cast<size_t>(block + 1) * 256 + c] - lzend::countByte(bwt, i, end, c);
    return occTable[static_cast<size_t>(block) * 256 + c] + lzend::countByte(bwt, start, i, c);
}

void LZend::get_rows(int* newLo, int* newHi, int lo, int hi, unsigned char c, unsigned int*) {
    lzend::backwardStep(newLo, newHi, lo, hi, c, charCounts, bwt, [this](unsigned char ch, unsigned int i) { return Occ(ch, i); });
}

unsigned int LZend::SAI(unsigned int a) { return permutation->rev_pi(n - 1 - a); }

unsigned int LZend::SA(unsigned int i) { return n - 1 - suffixArray[i]; }

unsigned char LZend::L(unsigned int i) { return bwt[i]; }

int LZend::parse() {
    lzend::NoClock clock;
    unsigned long long work = lzend::parse(*this, clock);
    std::cout << "Total work done: " << work << "\n";
    return phrases;
}
