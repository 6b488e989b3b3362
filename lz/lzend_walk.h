// The extraction walk of the LZ-End extractors, which differ only in how
// they find where the copy of a phrase starts.
//
// The walk relies on the LZ-End property: the copy of every phrase ends at
// the end of an earlier phrase, so a piece of text that ends at a phrase end
// is decoded phrase by phrase from its right end, each copy again ending at
// a phrase end.  Each rank_select over the phrase lengths counts one step.
#ifndef LZ_LZEND_WALK_H
#define LZ_LZEND_WALK_H

#include <cstdint>

#include "succinct/deltacodes.h"

// CopyStart(k, e, end) -> the position where the copy of phrase k starts;
// phrase k starts at e + 1 and ends at `end`, or kEndUnknown.
template <class CopyStart>
class LZEndWalk {
public:
    static constexpr unsigned int kEndUnknown = 0xFFFFFFFFu;

    LZEndWalk(DeltaCodes& dc, const unsigned char* chars, int64_t& steps, CopyStart copyStart)
        : dc(dc), chars(chars), steps(steps), copyStart(copyStart) {}

    // Writes T[a .. b], a <= b < n, with T[b] at buffer[pos] and T[a] at
    // buffer[pos - (b - a)].
    void charextract(unsigned char* buffer, unsigned int a, unsigned int b, unsigned int pos) {
        for (;;) {
            unsigned int e;  // the last phrase end before b; phrase r starts at e + 1
            const unsigned int r = dc.rank_select(b, &e);
            steps++;
            if (e == b) return charextract2(buffer, a, b, pos);
            const unsigned int src = copyStart(r, e, kEndUnknown);
            if (a > e) {  // all of the range lies in the copy of phrase r
                const unsigned int shift = e + 1 - src;
                a -= shift;
                b -= shift;
                continue;
            }
            charextract(buffer, src, src + (b - e - 1), pos);
            return charextract2(buffer, a, e, pos - (b - e));
        }
    }

    // The same for a b that is a phrase end.
    void charextract2(unsigned char* buffer, unsigned int a, unsigned int b, unsigned int pos) {
        for (;;) {
            if (b == 0) {  // the first phrase is T[0] alone
                buffer[pos] = chars[0];
                return;
            }
            unsigned int e;  // phrase k ends at b and starts at e + 1
            const unsigned int k = dc.rank_select(b - 1, &e);
            steps++;
            buffer[pos] = chars[k];
            if (b <= a) return;
            if (e < a) {  // the rest of the range lies in the copy, which ends at a phrase end
                const unsigned int shift = e + 1 - copyStart(k, e, b);
                pos--;
                a -= shift;
                b -= shift + 1;
                continue;
            }
            if (e + 1 != b) {  // the whole copy lies in the range
                const unsigned int src = copyStart(k, e, b);
                charextract2(buffer, src, src + (b - e - 2), pos - 1);
            }
            pos -= b - e;
            b = e;
        }
    }

private:
    DeltaCodes& dc;
    const unsigned char* chars;
    int64_t& steps;
    CopyStart copyStart;
};

#endif
