#include "lz/lzend_base.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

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
    if (!saveText(reversed, n, revName)) {
        // The parse files are open (and empty) already: an empty parse is
        // that of the empty text, so they go too.
        removeParseFiles();
        lzFatal("Error: cannot write the reversed text %s\n", revName);
    }
    trace(Stage::BeforeSuffixArray, nullptr);
    suffixArray = orDie(getSA(reversed, n, revName, nullptr), "suffix array");
    trace(Stage::AfterSuffixArray, suffixArray);
    trace(Stage::BeforeCharCounts, suffixArray);
    charCounts = orDie(getC(suffixArray, reversed, n), "C array");
    trace(Stage::BeforeBwt, suffixArray);
    bwt = orDie(getL(suffixArray, reversed, n), "BWT");
    trace(Stage::AfterBwt, suffixArray);
    std::free(reversed);
    for (unsigned int r = 0; r < n; r++) suffixArray[r] = n - 1 - suffixArray[r];

    static_bitsequence_builder* builder = new static_bitsequence_builder_brw32(20);
    trace(Stage::BeforePermutation, suffixArray);
    permutation = new static_permutation_mrrr(suffixArray, n, 32, builder);
    delete builder;
    rmq = nullptr;
    shortPatterns = nullptr;
}

void LZendBase::buildShortPatterns() {
    // The strings x of 2 to MAX_LENGTH bytes that end at least FREQUENT
    // prefixes, found from single bytes up: the rows of x followed by c are
    // those of x whose BWT byte is c, counted by one pass over x's rows, and
    // placed by one backward step.  Only the rows of frequent strings are
    // read, each once per length.
    struct Node {
        uint64_t reversed;  // the bytes of x, the last one lowest
        unsigned int length, firstRow, rowCount;
    };
    std::vector<Node> pending;
    for (unsigned int c = 0; c < 256; c++) {
        const unsigned int rows = charCounts[c + 1] - charCounts[c];
        if (rows >= FREQUENT) pending.push_back({c, 1, charCounts[c], rows});
    }
    std::vector<std::pair<uint64_t, FirstOccurrences::Occurrences>> entries;
    while (!pending.empty()) {
        const Node x = pending.back();
        pending.pop_back();
        if (x.length >= 2)
            entries.push_back({FirstOccurrences::key(x.reversed, x.length),
                               {FirstOccurrences::NONE, x.firstRow, x.rowCount}});
        if (x.length == FirstOccurrences::MAX_LENGTH) continue;
        // Four tallies, so that runs of one byte do not wait on one counter.
        unsigned int tally[4][256] = {};
        const unsigned char* bytes = bwt + x.firstRow;
        unsigned int k = 0;
        for (; k + 4 <= x.rowCount; k += 4) {
            tally[0][bytes[k]]++;
            tally[1][bytes[k + 1]]++;
            tally[2][bytes[k + 2]]++;
            tally[3][bytes[k + 3]]++;
        }
        for (; k < x.rowCount; k++) tally[0][bytes[k]]++;
        for (unsigned int c = 0; c < 256; c++) {
            const unsigned int rows = tally[0][c] + tally[1][c] + tally[2][c] + tally[3][c];
            if (rows < FREQUENT) continue;
            const unsigned int firstRow = charCounts[c] + Occ(static_cast<unsigned char>(c), x.firstRow);
            pending.push_back({x.reversed << 8 | c, x.length + 1, firstRow, rows});
        }
    }
    shortPatterns = new FirstOccurrences(std::move(entries), n / FREQUENT);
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
