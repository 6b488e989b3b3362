#include "lz/LZ77_2.h"

#include <cstdio>
#include <cstdlib>

#include "lz/fatal.h"
#include "support/lz/rmq.h"
#include "support/lz/suffix_structures.h"
#include "support/lz/timer.h"

LZ77_2::LZ77_2(const char* fileName) : LZparser(fileName) {
    startTime();
    suffixArray = orDie(getSA(text, n, fileName, nullptr), "suffix array");
    endTime();
    charCounts = orDie(getC(suffixArray, text, n), "C array");
    rmq = new RMQ(reinterpret_cast<const int*>(suffixArray), n);
}

LZ77_2::~LZ77_2() {
    delete rmq;
    std::free(suffixArray);
    std::free(charCounts);
}

unsigned int LZ77_2::add_bits(unsigned int position, unsigned int) { return logSigma + log(position) + 5; }

int LZ77_2::byteAt(int row, unsigned int d) const {
    unsigned int at = suffixArray[row] + d;
    return at < n ? text[at] : -1;
}

int LZ77_2::bsLeft(int lo, int hi, unsigned char c, unsigned int d) {
    int end = hi + 1;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (byteAt(mid, d) < c) lo = mid + 1;
        else hi = mid;
    }
    return lo < end && byteAt(lo, d) == c ? lo : end;
}

int LZ77_2::bsRight(int lo, int hi, unsigned char c, unsigned int d) {
    while (lo < hi) {
        int mid = lo + (hi - lo + 1) / 2;
        if (byteAt(mid, d) > c) hi = mid - 1;
        else lo = mid;
    }
    return lo;
}

void LZ77_2::findInterval(int& lo, int& hi, unsigned char c, unsigned int d) {
    if (lo > hi) {
        lo = static_cast<int>(charCounts[c]);
        hi = static_cast<int>(charCounts[c + 1]) - 1;
        return;
    }
    int first = bsLeft(lo, hi, c, d);
    if (first > hi) {
        lo = hi + 1;
        return;
    }
    hi = bsRight(first, hi, c, d);
    lo = first;
}

int LZ77_2::parse() {
    startTime();
    unsigned int pos = 0;
    while (pos < n) {
        unsigned int i = 0, L = 0, source = 0;
        int lo = 1, hi = 0;
        for (;;) {
            findInterval(lo, hi, text[pos + i], i);
            i++;
            // L is the largest of 1, 2, 3, 5, 9, 17, ... not above i.
            if (i <= 2) L = i;
            else if ((i & 1) && i / 2 == L - 1) L = i;
            if (lo > hi) break;
            unsigned int src = suffixArray[rmq->minpos(lo, hi)];
            if (src >= pos || src + i > pos) break;
            source = src;
        }
        report(source, L, text[pos + L - 1], pos);
        std::printf("Flen:%d %d\n", static_cast<int>(L), static_cast<int>(pos + L));
        pos += L;
    }
    close();
    endTime();
    return phrases;
}
