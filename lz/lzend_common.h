// The LZ-End parse shared by LZend and LZEnd2 (see lz/lzend_base.h), with a
// step timer as a parameter: NoClock for LZend, a real one for LZEnd2.
#ifndef LZ_LZEND_COMMON_H
#define LZ_LZEND_COMMON_H

#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "succinct/static_permutation_mrrr.h"
#include "support/lz/first_occurrences.h"
#include "support/lz/rmq.h"
#include "support/lz/tree_list.h"

namespace lzend {

// Bytes c in bwt[from .. to-1].
inline unsigned int countByte(const unsigned char* bwt, unsigned int from, unsigned int to, unsigned char c) {
    unsigned int count = 0;
#ifdef __SSE2__
    // 16 bytes at a time, each lane counting its matches in a byte (flushed
    // before it can wrap); the last, partial piece is the 16 bytes ending at
    // `to` with the lanes already counted masked off.
    if (to - from >= 16) {
        const __m128i needle = _mm_set1_epi8(static_cast<char>(c));
        const __m128i zero = _mm_setzero_si128();
        unsigned int k = from;
        while (to - k >= 16) {
            __m128i lanes = zero;
            const unsigned int stop = to - k >= 255 * 16 ? k + 255 * 16 : to - 15;
            for (; k < stop; k += 16) {
                __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bwt + k));
                lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, needle));
            }
            const __m128i sums = _mm_sad_epu8(lanes, zero);
            count += static_cast<unsigned int>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
        }
        if (k < to) {
            alignas(16) static const unsigned char ramp[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            // Lanes 16 - (to - k) .. 15 of the last 16 bytes are new.
            const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ramp + (to - k)));
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bwt + to - 16));
            __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(bytes, needle), keep);
            count += static_cast<unsigned int>(__builtin_popcount(_mm_movemask_epi8(hits)));
        }
        return count;
    }
#endif
    for (unsigned int k = from; k < to; k++) count += bwt[k] == c;
    return count;
}

// Starts loading bwt[from .. to-1], every cache line of it.
inline void prefetchBytes(const unsigned char* bwt, unsigned int from, unsigned int to) {
    for (unsigned int k = from & ~63u; k < to; k += 64) __builtin_prefetch(bwt + k);
}

// Time sums of a parse.  A parser that does not time its steps passes
// NoClock, whose calls vanish.
struct NoClock {
    long long bws = 0, rmq = 0, tree = 0, pi = 0;
    void start() {}
    void stop(long long&) {}
    void lap(long long&) {}
};

// What the search for one phrase found.
struct PhraseSearch {
    unsigned int L = 0;       // copied characters
    unsigned int source = 0;  // text position of the copy
    unsigned long long steps = 0;
    // Rows (1-based, inclusive) of text[e .. e+L], when the search got there;
    // lo = -1 otherwise.  The row of the new phrase end is usually among them.
    int endLo = -1, endHi = -1;
};

// Finds the phrase starting at e: the longest h whose text[e .. e+h-1] ends
// at an earlier phrase end (the smallest such row on ties).
template <class Parser, class Clock>
PhraseSearch searchPhrase(Parser& p, Clock& clock, const TreeList* ends, unsigned int e) {
    PhraseSearch found;
    int lo = -1, hi = -1;
    // Proof that the pattern occurs starting before e, so that the search
    // must go on, carried from step to step while the text after it goes on
    // like the pattern: a range minimum is needed only when that stops.  The
    // proof is either the prefix length `witness` of such an occurrence, or
    // the row `pendingRow` of a phrase end that carried the pattern at depth
    // pendingDepth, whose prefix length (a read at random) is looked up only
    // if a later step finds no phrase end of its own.
    unsigned int witness = 0;
    bool witnessed = false;
    long pendingRow = -1, sourceRow = -1;
    unsigned int pendingDepth = 0;
    // The backward step of depth h + 1 is taken while depth h is checked
    // against the phrase ends: the two wait for memory at the same time.  A
    // step taken ahead of a stop is not counted as work.
    //
    // The rows of the short prefixes of the phrase that end many prefixes of
    // the text come from a table, looked up all at once; the backward steps
    // take over at the first prefix not kept there (no longer one is kept).
    uint64_t window = 0;
    std::memcpy(&window, p.text + e, p.n - e < 8 ? p.n - e : 8);
    const uint64_t reversedWindow = __builtin_bswap64(window);  // text[e + 7] first
    auto keyOf = [&](unsigned int h) { return FirstOccurrences::key(reversedWindow >> (8 * (8 - h)), h); };
    unsigned int kept = FirstOccurrences::MAX_LENGTH < p.n - 1 - e ? FirstOccurrences::MAX_LENGTH : p.n - 1 - e;
    for (unsigned int h = 2; h <= kept; h++) p.shortPatterns->prefetch(keyOf(h));
    auto stepTo = [&](unsigned int h, int& newLo, int& newHi) {
        if (h >= 2 && h <= kept) {
            if (const FirstOccurrences::Occurrences* rows = p.shortPatterns->find(keyOf(h))) {
                newLo = static_cast<int>(rows->firstRow) + 1;
                newHi = static_cast<int>(rows->firstRow + rows->rowCount);
                return;
            }
            kept = h - 1;
        }
        p.get_rows(&newLo, &newHi, lo, hi, p.text[e + h - 1], p.charCounts);
    };
    clock.start();
    stepTo(1, lo, hi);
    clock.stop(clock.bws);
    for (unsigned int h = 1;; h++) {
        const unsigned char c = p.text[e + h - 1];
        found.steps++;
        if (lo == -1) break;  // cannot happen: text[e .. e+h-1] occurs at e
        if (h == found.L + 1) found.endLo = lo, found.endHi = hi;
        witnessed = witnessed && p.text[witness] == c;
        witness++;
        const bool last = e + h + 1 >= p.n;
        int nextLo = -1, nextHi = -1;
        clock.start();
        // One row left is the occurrence at e itself: the search stops at
        // this depth, and the step ahead would be wasted.
        if (!last && lo != hi) {
            stepTo(h + 1, nextLo, nextHi);
            clock.lap(clock.bws);
            if (nextLo != -1) prefetchValue(ends, nextLo - 1);
        }
        // The copy at a pending phrase end is read below unless this depth
        // has a phrase end of its own: its start (asked for one step ago)
        // and its bytes load while the phrase ends are looked up.
        if (pendingRow != -1) __builtin_prefetch(p.text + p.suffixArray[pendingRow]);
        long end = nextValueBelow(ends, lo - 1, hi);
        clock.stop(clock.tree);
        if (end != -1) {
            // A phrase end carries the pattern, and phrase ends lie before e.
            found.L = h;
            sourceRow = pendingRow = end;
            pendingDepth = h;
            __builtin_prefetch(p.suffixArray + end);
            witnessed = false;
        } else {
            if (pendingRow != -1) {
                // The phrase end's copy, if it goes on like the pattern.
                unsigned int at = p.suffixArray[pendingRow];
                unsigned int more = h - pendingDepth;
                const unsigned char* copy = p.text + at;
                const unsigned char* pattern = p.text + e + pendingDepth;
                unsigned int k = 0;
                while (k < more && copy[k] == pattern[k]) k++;
                witnessed = k == more;
                witness = at + more;
                pendingRow = -1;
            }
            if (!witnessed) {
                clock.start();
                unsigned int row = p.rmq->minpos(lo - 1, hi - 1);
                if (row == RMQ::NONE) break;
                clock.stop(clock.rmq);
                // The shortest prefix ending with the pattern: if even that
                // one starts at e or later, no occurrence starts before e.
                witness = p.suffixArray[row];
                if (witness - h >= e) break;
                witnessed = true;
                __builtin_prefetch(p.text + witness);  // read at the next depth
            }
        }
        if (last) break;
        lo = nextLo;
        hi = nextHi;
    }
    if (sourceRow != -1) found.source = p.suffixArray[sourceRow] - found.L;
    return found;
}

// Row of the prefix of length `prefix`.  When the search left a short
// interval that holds it, scanning the interval's prefix lengths is far
// cheaper than rev_pi, whose walk reads the permutation at random.  (Each
// prefix length has one row, so a row found by the scan is the right one
// whatever interval was scanned.)
template <class Parser>
unsigned int rowOfPrefix(Parser& p, unsigned int prefix, const PhraseSearch& found) {
    constexpr int SCAN_LIMIT = 1024;
    if (found.endLo != -1 && found.endHi - found.endLo < SCAN_LIMIT) {
        for (int row = found.endLo - 1; row < found.endHi; row++)
            if (p.suffixArray[row] == prefix) return static_cast<unsigned int>(row);
    }
    return p.permutation->rev_pi(prefix);
}

// The LZ-End parse: writes every phrase and closes the parse files.
// Returns the number of backward steps taken.
template <class Parser, class Clock>
unsigned long long parse(Parser& p, Clock& clock) {
    const unsigned int n = p.n;
    clock.start();
    TreeList* ends = newTreeList();
    reserveRows(ends, n);
    if (n > 1) ends->firstValue = p.permutation->rev_pi(1);  // the first phrase ends at 0
    clock.stop(clock.tree);
    p.report(0, 1, p.text[0], 0);
    unsigned long long work = 0;
    for (unsigned int e = 1; e < n;) {
        PhraseSearch found;
        if (e + 1 < n) found = searchPhrase(p, clock, ends, e);
        work += found.steps;
        const unsigned int L = found.L;
        // Prefix lengths stop at n - 1: the last phrase never serves as a source.
        if (e + L + 2 <= n) {
            clock.start();
            unsigned int row = rowOfPrefix(p, e + L + 1, found);
            clock.lap(clock.pi);
            addValue(ends, row);
            clock.stop(clock.tree);
        }
        p.report(found.source, L + 1, p.text[e + L], e);
        e += L + 1;
    }
    freeTreeList(ends);
    p.close();
    return work;
}

}  // namespace lzend

#endif
