#include "lz/LZ77_2.h"

#include <cstdio>
#include <cstdlib>

#include "lz/fatal.h"
#include "support/lz/first_occurrences.h"
#include "support/lz/rmq.h"
#include "support/lz/suffix_structures.h"
#include "support/lz/timer.h"

LZ77_2::LZ77_2(const char* fileName) : LZparser(fileName) {
    startTime();
    suffixArray = orDie(getSA(text, n, fileName, nullptr), "suffix array");
    endTime();
    charCounts = orDie(getC(suffixArray, text, n), "C array");
    rmq = new RMQ(reinterpret_cast<const int*>(suffixArray), n);
    firstOccurrences = new FirstOccurrences(text, suffixArray, n, FREQUENT, n / FREQUENT);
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
    delete firstOccurrences;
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

// Rows of [lo, hi], whose suffixes share the pattern's first d bytes, that
// go on with pattern[d .. k-1].  The pattern occurs in the text, so the result
// is never empty.  Both bounds are found by 8-way searches: the suffixes of
// seven pivots are read at once, so their cache misses overlap instead of
// following one another as in a binary search, and every comparison skips the
// bytes that both ends of its range share with the pattern.
void LZ77_2::narrowTo(int& lo, int& hi, const unsigned char* pattern, unsigned int d, unsigned int k) const {
    // Common prefix length of the suffix and the pattern, counted on from
    // `from` up to k; *below is set when the suffix sorts before the pattern.
    auto common = [&](const unsigned char* suffix, unsigned int from, bool* below) {
        unsigned int j = from;
        while (j < k && suffix[j] == pattern[j]) j++;
        *below = j < k && suffix[j] < pattern[j];
        return j;
    };
    // First row of [left, right) whose suffix is `after` the pattern (a
    // property that, once true, stays true for the later rows).
    auto search = [&](int left, int right, unsigned int lcpLeft, unsigned int lcpRight, auto after) {
        constexpr int WAYS = 8;
        while (right - left >= WAYS) {
            const unsigned int from = lcpLeft < lcpRight ? lcpLeft : lcpRight;
            int pivots[WAYS - 1];
            const unsigned char* suffixes[WAYS - 1];
            for (int t = 0; t < WAYS - 1; t++)
                pivots[t] = left + static_cast<int>(static_cast<long>(right - left) * (t + 1) / WAYS);
            for (int t = 0; t < WAYS - 1; t++) {
                suffixes[t] = text + suffixArray[pivots[t]] + from;
                __builtin_prefetch(suffixes[t]);
            }
            int t = 0;
            for (; t < WAYS - 1; t++) {
                bool below;
                unsigned int j = common(suffixes[t] - from, from, &below);
                if (after(j, below)) {
                    right = pivots[t], lcpRight = j;
                    break;
                }
                left = pivots[t] + 1, lcpLeft = j;
            }
        }
        while (left < right) {
            int mid = left + (right - left) / 2;
            bool below;
            unsigned int j = common(text + suffixArray[mid], lcpLeft < lcpRight ? lcpLeft : lcpRight, &below);
            if (after(j, below)) right = mid, lcpRight = j;
            else left = mid + 1, lcpLeft = j;
        }
        return left;
    };
    bool below;
    unsigned int atLo = common(text + suffixArray[lo], d, &below), atHi = common(text + suffixArray[hi], d, &below);
    if (atLo == k && atHi == k) return;  // deep in a match the interval usually stays
    const int first = atLo == k ? lo : search(lo, hi + 1, d, d, [](unsigned int, bool below) { return !below; });
    const int end = atHi == k ? hi + 1 : search(first + 1, hi + 1, k, d, [k](unsigned int j, bool) { return j < k; });
    lo = first;
    hi = end - 1;
}

int LZ77_2::parse() {
    startTime();
    // A copy carried over from the previous phrase: text[witness .. witness +
    // witnessLength - 1] equals the start of the current phrase and ends
    // before it.
    unsigned int witness = 0, witnessLength = 0;
    unsigned int pos = 0;
    while (pos < n) {
        const unsigned char* pattern = text + pos;
        // Rows [lo, hi] hold the suffixes starting with pattern[0 .. d-1].
        int lo = static_cast<int>(charCounts[pattern[0]]), hi = static_cast<int>(charCounts[pattern[0] + 1]) - 1;
        unsigned int d = 1;
        // Leftmost occurrence of pattern[0 .. i-1]: from the table of short
        // strings, or else by narrowing the interval to depth i and taking
        // its minimum.
        auto leftmost = [&](unsigned int i) {
            if (i <= FirstOccurrences::MAX_LENGTH) {
                unsigned int first = firstOccurrences->first(pos, i);
                if (first != FirstOccurrences::NONE) return first;
            }
            if (d == 1 && i >= 2) {
                unsigned int pair = pattern[0] << 8 | pattern[1];
                lo = static_cast<int>(pairStarts[pair]);
                hi = static_cast<int>(pairStarts[pair + 1]) - 1;
                d = 2;
            }
            narrowTo(lo, hi, pattern, d, i);
            d = i;
            return suffixArray[rmq->minpos(lo, hi)];
        };
        // The pattern text[pos .. pos+i-1] grows while its leftmost occurrence
        // src ends by pos.  When src goes on like the pattern, src stays the
        // leftmost occurrence of the longer pattern too, so a new leftmost
        // occurrence is looked for only where src stops matching.  Up to the
        // length where the carried-over copy stops matching, some occurrence
        // is known to end by pos, so the leftmost one is needed only from
        // there.
        unsigned int i = 1;
        if (witnessLength > 0) {
            i = witnessLength;
            while (witness + i + 1 <= pos && text[witness + i] == pattern[i]) i++;
        }
        unsigned int source = 0;
        unsigned int src = leftmost(i);
        while (src + i <= pos) {
            source = src;
            while (src + i + 1 <= pos && text[src + i] == pattern[i]) i++;
            i++;
            // An overlap stays an overlap for every longer pattern.
            if (src + i > pos) break;
            src = leftmost(i);
        }
        // i - 1 characters match at source; L is the largest of 1, 2, 3, 5,
        // 9, 17, ... not above i.
        unsigned int L = i <= 2 ? i : (1u << (31 - __builtin_clz(i - 1))) + 1;
        report(source, L, text[pos + L - 1], pos);
        std::printf("Flen:%d %d\n", static_cast<int>(L), static_cast<int>(pos + L));
        witness = source + L;
        witnessLength = i - 1 > L ? i - 1 - L : 0;
        pos += L;
    }
    close();
    endTime();
    return phrases;
}
