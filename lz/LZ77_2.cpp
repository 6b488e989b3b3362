#include "lz/LZ77_2.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

namespace {

// One bound of a suffix-array interval, searched for among rows [left,
// right): the first row whose suffix is `after` the pattern.  lcpLeft and
// lcpRight are bytes that the rows just outside the range share with the
// pattern, so every row inside shares their minimum.
struct BoundSearch {
    BoundSearch(int left, int right, unsigned int lcp) : left(left), right(right), lcpLeft(lcp), lcpRight(lcp) {}
    int left, right;
    unsigned int lcpLeft, lcpRight;
    int count = 0;  // pivots of the current round
    int pivots[7] = {};
    const unsigned char* suffixes[7] = {};
};

}  // namespace

// Rows of [lo, hi], whose suffixes share the pattern's first d bytes, that
// go on with pattern[d .. k-1].  The pattern occurs in the text, so the result
// is never empty.  Both bounds are searched for at once, 8-way: each round
// reads the suffixes of up to seven pivots per bound together, so that their
// cache misses overlap instead of following one another as in a binary
// search, and every comparison skips the bytes that both ends of its range
// share with the pattern.
void LZ77_2::narrowTo(int& lo, int& hi, const unsigned char* pattern, unsigned int d, unsigned int k) const {
    // Common prefix length of the suffix and the pattern, counted on from
    // `from` up to k; *below is set when the suffix sorts before the pattern.
    auto common = [&](const unsigned char* suffix, unsigned int from, bool* below) {
        unsigned int j = from;
        while (j < k && suffix[j] == pattern[j]) j++;
        *below = j < k && suffix[j] < pattern[j];
        return j;
    };
    // No check whether the interval stays as it is: the parse narrows only
    // where the leftmost occurrence of the shorter pattern stops matching,
    // and that occurrence lies in [lo, hi] but not in the new interval.
    if (d == k) return;
    auto issue = [&](BoundSearch& s) {
        const int span = s.right - s.left;
        s.count = span < 7 ? span : 7;
        const unsigned int from = s.lcpLeft < s.lcpRight ? s.lcpLeft : s.lcpRight;
        for (int t = 0; t < s.count; t++)
            s.pivots[t] = s.left + static_cast<int>(static_cast<long>(span) * (t + 1) / (s.count + 1));
        for (int t = 0; t < s.count; t++) {
            s.suffixes[t] = text + suffixArray[s.pivots[t]];
            __builtin_prefetch(s.suffixes[t] + from);
        }
    };
    auto evaluate = [&](BoundSearch& s, auto after) {
        const unsigned int from = s.lcpLeft < s.lcpRight ? s.lcpLeft : s.lcpRight;
        for (int t = 0; t < s.count; t++) {
            bool below;
            unsigned int j = common(s.suffixes[t], from, &below);
            if (after(j, below)) {
                s.right = s.pivots[t], s.lcpRight = j;
                return;
            }
            s.left = s.pivots[t] + 1, s.lcpLeft = j;
        }
    };
    auto notBelow = [](unsigned int, bool below) { return !below; };
    auto beyond = [k](unsigned int j, bool below) { return j < k && !below; };
    // First row not below the pattern, and first row after those starting with it.
    BoundSearch first(lo, hi + 1, d), end(lo, hi + 1, d);
    while (first.left < first.right || end.left < end.right) {
        issue(first);
        issue(end);
        evaluate(first, notBelow);
        evaluate(end, beyond);
    }
    lo = first.left;
    hi = end.left - 1;
}

namespace {

// Writes the decimal digits of value ending just before `end`; returns where they start.
char* decimal(char* end, int value) {
    unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    do *--end = static_cast<char>('0' + magnitude % 10);
    while (magnitude /= 10);
    if (value < 0) *--end = '-';
    return end;
}

// printf("Flen:%d %d\n", length, end), without parsing a format for each of
// the millions of phrases.
void printPhraseEnd(int length, int end) {
    char line[40];
    char* last = line + sizeof line;
    *--last = '\n';
    char* at = decimal(last, end);
    *--at = ' ';
    at = decimal(at, length);
    at -= 5;
    std::memcpy(at, "Flen:", 5);
    std::fwrite(at, 1, static_cast<size_t>(line + sizeof line - at), stdout);
}

}  // namespace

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
            if (d < FirstOccurrences::MAX_LENGTH && d < i) {
                // The deepest kept prefix gives the occurrence itself, or the
                // interval to narrow from.
                unsigned int deepest = i < FirstOccurrences::MAX_LENGTH ? i : FirstOccurrences::MAX_LENGTH;
                for (unsigned int q = deepest; q > d; q--) firstOccurrences->prefetch(pos, q);
                for (unsigned int q = deepest; q > d; q--) {
                    const FirstOccurrences::Occurrences* kept = firstOccurrences->find(pos, q);
                    if (!kept) continue;
                    if (q == i) return kept->first;
                    lo = static_cast<int>(kept->firstRow);
                    hi = static_cast<int>(kept->firstRow + kept->rowCount) - 1;
                    d = q;
                    break;
                }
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
        // The next phrase starts with lookups of its first bytes: they load
        // while this phrase is written out.
        if (pos + L < n)
            for (unsigned int q = FirstOccurrences::MAX_LENGTH; q >= 2; q--) firstOccurrences->prefetch(pos + L, q);
        report(source, L, text[pos + L - 1], pos);
        printPhraseEnd(static_cast<int>(L), static_cast<int>(pos + L));
        witness = source + L;
        witnessLength = i - 1 > L ? i - 1 - L : 0;
        pos += L;
    }
    close();
    endTime();
    return phrases;
}
