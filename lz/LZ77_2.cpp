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
    std::vector<unsigned int> pairCounts(65536, 0);
    for (unsigned int i = 0; i + 1 < n; i++) pairCounts[text[i] << 8 | text[i + 1]]++;
    pairStarts.resize(65537);
    for (unsigned int a = 0; a < 256; a++) {
        unsigned int row = charCounts[a];
        for (unsigned int b = 0; b < 256; b++) {
            pairStarts[a << 8 | b] = row;
            row += pairCounts[a << 8 | b];
        }
    }
    pairStarts[65536] = n;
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

void LZ77_2::narrow(int& lo, int& hi, unsigned int pos, unsigned int d) {
    if (d != 1) return findInterval(lo, hi, text[pos + d], d);
    unsigned int pair = text[pos] << 8 | text[pos + 1];
    lo = static_cast<int>(pairStarts[pair]);
    hi = static_cast<int>(pairStarts[pair + 1]) - 1;
}

void LZ77_2::findInterval(int& lo, int& hi, unsigned char c, unsigned int d) {
    if (lo > hi) {
        lo = static_cast<int>(charCounts[c]);
        hi = static_cast<int>(charCounts[c + 1]) - 1;
        return;
    }
    // Deep in a match every row of the interval usually goes on with c: the
    // two ends, whose bytes sit next to the ones just read, tell that at once.
    if (byteAt(lo, d) == c && byteAt(hi, d) == c) return;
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
        int lo = 1, hi = 0, minLo = 1, minHi = 0;
        unsigned int src = 0;
        for (;;) {
            narrow(lo, hi, pos, i);
            i++;
            // L is the largest of 1, 2, 3, 5, 9, 17, ... not above i.
            if (i <= 2) L = i;
            else if ((i & 1) && i / 2 == L - 1) L = i;
            if (lo > hi) break;
            if (lo != minLo || hi != minHi) {  // an unchanged interval keeps its minimum
                src = suffixArray[rmq->minpos(lo, hi)];
                minLo = lo;
                minHi = hi;
            }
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
