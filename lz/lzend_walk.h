// The extraction walk of the LZ-End extractors, which differ only in what
// they know about the copy of a phrase.
//
// The walk relies on the LZ-End property: the copy of every phrase ends at
// the end of an earlier phrase, so a piece of text that ends at a phrase end
// is decoded phrase by phrase from its right end, each copy again ending at
// a phrase end.
//
// Each step locates the phrase around a position, as rank_select over the
// phrase lengths does; `steps` counts them.  When the phrase is already
// known (the one before the phrase just decoded, or the phrase at whose end
// a copy ends, if the extractor stores it), its start comes from select,
// which needs no search, instead of rank_select: the same answer, faster.
#ifndef LZ_LZEND_WALK_H
#define LZ_LZEND_WALK_H

#include <cstdint>

#include "support/extractor/cached_deltacodes.h"

// Copies must offer
//   start(k, e, end): where the copy of phrase k starts; phrase k starts at
//     e + 1 and ends at `end`, or kEndUnknown;
//   endPhrase(k): the phrase at whose end that copy ends, or kUnknown.
template <class Copies>
class LZEndWalk {
public:
    static constexpr unsigned int kUnknown = 0xFFFFFFFFu;
    static constexpr unsigned int kEndUnknown = 0xFFFFFFFFu;

    LZEndWalk(CachedDeltaCodes& dc, const unsigned char* chars, int64_t& steps, Copies copies)
        : dc(dc), chars(chars), steps(steps), copies(copies) {}

    // Writes T[a .. b], a <= b < n, with T[b] at buffer[pos] and T[a] at
    // buffer[pos - (b - a)].
    void charextract(unsigned char* buffer, unsigned int a, unsigned int b, unsigned int pos) {
        for (;;) {
            unsigned int e;  // the last phrase end before b; phrase r starts at e + 1
            const unsigned int r = dc.rank_select(b, &e);
            steps++;
            if (e == b) return charextract2(buffer, a, b, pos, r - 1);
            const unsigned int src = copies.start(r, e, kEndUnknown);
            if (a > e) {  // all of the range lies in the copy of phrase r
                const unsigned int shift = e + 1 - src;
                a -= shift;
                b -= shift;
                continue;
            }
            charextract(buffer, src, src + (b - e - 1), pos);
            return charextract2(buffer, a, e, pos - (b - e), r - 1);
        }
    }

    // The same for a b that is a phrase end: the end of phrase `phrase`
    // when that is known, kUnknown otherwise.
    void charextract2(unsigned char* buffer, unsigned int a, unsigned int b, unsigned int pos,
                      unsigned int phrase = kUnknown) {
        for (;;) {
            if (b == 0) {  // the first phrase is T[0] alone
                buffer[pos] = chars[0];
                return;
            }
            unsigned int e;  // phrase k ends at b and starts at e + 1
            unsigned int k;
            if (phrase != kUnknown) {
                k = phrase;
                e = dc.select(k);
            } else {
                k = dc.rank_select(b - 1, &e);
            }
            steps++;
            buffer[pos] = chars[k];
            if (b <= a) return;
            if (e < a) {  // the rest of the range lies in the copy, which ends at a phrase end
                const unsigned int shift = e + 1 - copies.start(k, e, b);
                pos--;
                a -= shift;
                b -= shift + 1;
                phrase = copies.endPhrase(k);
                continue;
            }
            if (e + 1 != b) {  // the whole copy lies in the range
                const unsigned int src = copies.start(k, e, b);
                charextract2(buffer, src, src + (b - e - 2), pos - 1, copies.endPhrase(k));
            }
            pos -= b - e;
            b = e;
            phrase = k - 1;
        }
    }

private:
    CachedDeltaCodes& dc;
    const unsigned char* chars;
    int64_t& steps;
    Copies copies;
};

#endif
