#include "lz/lzend_base.h"

#include <cstdio>
#include <cstdlib>

#include "lz/fatal.h"
#include "lz/lzend_common.h"
#include "succinct/static_bitsequence_builder_brw32.h"
#include "succinct/static_permutation_mrrr.h"
#include "support/lz/first_occurrences.h"
#include "support/lz/rmq.h"
#include "support/lz/suffix_structures.h"
#include "support/lz/text.h"

LZendBase::LZendBase(const char* fileName, const std::function<void(Stage, const unsigned int*)>& trace)
    : LZparser(fileName) {
    trace(Stage::BeforeReverse, nullptr);
    unsigned char* reversed = orDie(reverseText(text, n), "reversed text");
    char revName[2048];
    std::snprintf(revName, sizeof revName, "%s.rev", fileName);
    if (!saveText(reversed, n, revName)) lzFatal("Error: cannot write the reversed text %s\n", revName);
    trace(Stage::BeforeSuffixArray, nullptr);
    suffixArray = orDie(getSA(reversed, n, revName, nullptr), "suffix array");
    trace(Stage::AfterSuffixArray, suffixArray);
    trace(Stage::BeforeCharCounts, suffixArray);
    charCounts = orDie(getC(suffixArray, reversed, n), "C array");
    trace(Stage::BeforeBwt, suffixArray);
    bwt = orDie(getL(suffixArray, reversed, n), "BWT");
    trace(Stage::AfterBwt, suffixArray);
    shortPatterns = new FirstOccurrences(reversed, suffixArray, n, FREQUENT, n / FREQUENT);
    std::free(reversed);
    for (unsigned int r = 0; r < n; r++) suffixArray[r] = n - 1 - suffixArray[r];

    static_bitsequence_builder* builder = new static_bitsequence_builder_brw32(20);
    trace(Stage::BeforePermutation, suffixArray);
    permutation = new static_permutation_mrrr(suffixArray, n, 32, builder);
    delete builder;
    rmq = nullptr;
}

void LZendBase::buildRmq() { rmq = new RMQ(reinterpret_cast<const int*>(suffixArray), n); }

LZendBase::~LZendBase() {
    std::free(suffixArray);
    std::free(charCounts);
    std::free(bwt);
    delete rmq;
    delete permutation;
    delete shortPatterns;
}

unsigned int LZendBase::add_bits(unsigned int, unsigned int length) {
    return log(phrases) + logSigma + log(length) + 2 * log(log(length)) - 2;
}

void LZendBase::get_rows(int* newLo, int* newHi, int lo, int hi, unsigned char c, unsigned int*) {
    int first, last;
    if (lo == -1 && hi == -1) {
        first = static_cast<int>(charCounts[c]) + 1;
        last = static_cast<int>(charCounts[c + 1]);
    } else {
        // A narrow interval is counted directly rather than from a sample again.
        const bool narrow = hi - lo < 256;
        prefetchOcc(c, lo - 1);
        if (!narrow) prefetchOcc(c, hi);
        unsigned int before = Occ(c, lo - 1);
        unsigned int through = narrow ? before + lzend::countByte(bwt, lo - 1, hi, c) : Occ(c, hi);
        first = static_cast<int>(charCounts[c] + before) + 1;
        last = static_cast<int>(charCounts[c] + through);
    }
    if (first > last) first = last = -1;
    *newLo = first;
    *newHi = last;
}

unsigned int LZendBase::SAI(unsigned int a) { return permutation->rev_pi(n - 1 - a); }

unsigned int LZendBase::SA(unsigned int i) { return n - 1 - suffixArray[i]; }

unsigned char LZendBase::L(unsigned int i) { return bwt[i]; }
