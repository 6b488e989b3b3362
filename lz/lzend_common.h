// Pieces shared by the two LZ-End parsers (LZend and LZEnd2): building the
// index of the reversed text, the backward step, and the parse itself.  The
// parsers differ only in how they count BWT occurrences and in what they
// trace and time.
#ifndef LZ_LZEND_COMMON_H
#define LZ_LZEND_COMMON_H

#include <cstdlib>

#include "lz/fatal.h"
#include "support/lz/rmq.h"
#include "support/lz/suffix_structures.h"
#include "support/lz/text.h"
#include "support/lz/tree_list.h"

namespace lzend {

// Points of the construction at which a parser may trace.
enum class Stage { BeforeReverse, BeforeSuffixArray, AfterSuffixArray, BeforeCharCounts, BeforeBwt, AfterBwt };

struct ReversedIndex {
    unsigned int* prefixLengths;  // row r -> length of the text prefix whose reversal starts suffix SA_R[r]
    unsigned int* charCounts;     // C array of the reversed text
    unsigned char* bwt;           // BWT of the reversed text
};

// Reverses the text (terminator kept last), writes it to "<fileName>.rev",
// sorts its suffixes and derives C, the BWT and the prefix length of each
// row.  trace(stage, SA_R) is called at each Stage (SA_R is null before the
// array exists).
template <class Trace>
ReversedIndex buildReversedIndex(const unsigned char* text, unsigned int n, const char* fileName, Trace trace) {
    trace(Stage::BeforeReverse, nullptr);
    unsigned char* reversed = orDie(reverseText(text, n), "reversed text");
    char revName[2048];
    std::snprintf(revName, sizeof revName, "%s.rev", fileName);
    if (!saveText(reversed, n, revName)) lzFatal("Error: cannot write the reversed text %s\n", revName);
    trace(Stage::BeforeSuffixArray, nullptr);
    ReversedIndex index;
    index.prefixLengths = orDie(getSA(reversed, n, revName, nullptr), "suffix array");
    trace(Stage::AfterSuffixArray, index.prefixLengths);
    trace(Stage::BeforeCharCounts, index.prefixLengths);
    index.charCounts = orDie(getC(index.prefixLengths, reversed, n), "C array");
    trace(Stage::BeforeBwt, index.prefixLengths);
    index.bwt = orDie(getL(index.prefixLengths, reversed, n), "BWT");
    trace(Stage::AfterBwt, index.prefixLengths);
    std::free(reversed);
    for (unsigned int r = 0; r < n; r++) index.prefixLengths[r] = n - 1 - index.prefixLengths[r];
    return index;
}

// One backward step over 1-based inclusive rows: from the rows of the
// occurrences of x (lo = hi = -1 for the empty x) to those of x followed by
// c.  Both bounds become -1 when no row is left.
template <class Occ>
void backwardStep(int* newLo, int* newHi, int lo, int hi, unsigned char c, const unsigned int* C, Occ occ) {
    int first, last;
    if (lo == -1 && hi == -1) {
        first = static_cast<int>(C[c]) + 1;
        last = static_cast<int>(C[c + 1]);
    } else {
        first = static_cast<int>(C[c] + occ(c, lo - 1)) + 1;
        last = static_cast<int>(C[c] + occ(c, hi));
    }
    if (first > last) first = last = -1;
    *newLo = first;
    *newHi = last;
}

// Time sums of a parse.  A parser that does not time its steps passes
// NoClock, whose calls vanish.
struct NoClock {
    long long bws = 0, rmq = 0, tree = 0, pi = 0;
    void start() {}
    void stop(long long&) {}
};

// Finds the phrase starting at e: the longest h whose text[e .. e+h-1] ends
// at an earlier phrase end.  Sets L and source and returns the number of
// backward steps taken.
template <class Parser, class Clock>
unsigned long long searchPhrase(Parser& p, Clock& clock, const TreeList* ends, unsigned int e, unsigned int& L,
                                unsigned int& source) {
    unsigned long long steps = 0;
    int lo = -1, hi = -1;
    for (unsigned int h = 1;; h++) {
        clock.start();
        p.get_rows(&lo, &hi, lo, hi, p.text[e + h - 1], p.charCounts);
        clock.stop(clock.bws);
        steps++;
        if (lo == -1) break;  // cannot happen: text[e .. e+h-1] occurs at e
        clock.start();
        unsigned int row = p.rmq->minpos(lo - 1, hi - 1);
        if (row == RMQ::NONE) break;
        clock.stop(clock.rmq);
        // The shortest prefix ending with the pattern: if even that one starts
        // at e or later, no occurrence starts before e.
        if (p.suffixArray[row] - h >= e) break;
        clock.start();
        long end = nextValue(ends, lo - 1);
        clock.stop(clock.tree);
        if (end != -1 && end < hi) {
            L = h;
            source = p.suffixArray[end] - h;
        }
        if (e + h + 1 >= p.n) break;
    }
    return steps;
}

// The LZ-End parse: writes every phrase and closes the parse files.
// Returns the number of backward steps taken.
template <class Parser, class Clock>
unsigned long long parse(Parser& p, Clock& clock) {
    const unsigned int n = p.n;
    clock.start();
    TreeList* ends = newTreeList();
    if (n > 1) ends->firstValue = p.permutation->rev_pi(1);  // the first phrase ends at 0
    clock.stop(clock.tree);
    p.report(0, 1, p.text[0], 0);
    unsigned long long work = 0;
    for (unsigned int e = 1; e < n;) {
        unsigned int L = 0, source = 0;
        if (e + 1 < n) work += searchPhrase(p, clock, ends, e, L, source);
        // Prefix lengths stop at n - 1: the last phrase never serves as a source.
        if (e + L + 2 <= n) {
            clock.start();
            unsigned int row = p.permutation->rev_pi(e + L + 1);
            clock.stop(clock.pi);
            clock.start();
            addValue(ends, row);
            clock.stop(clock.tree);
        }
        p.report(source, L + 1, p.text[e + L], e);
        e += L + 1;
    }
    freeTreeList(ends);
    p.close();
    return work;
}

}  // namespace lzend

#endif
