// A bare bitmap over 32-bit words: membership only, no rank directory.
// Bit i is bit (i mod 32), from the least significant, of word i/32; an
// n-bit map uses n/32 + 1 words.
#ifndef SUCCINCT_BITMAPW32INT_H
#define SUCCINCT_BITMAPW32INT_H

#include <cstdio>

class BitMapW32Int {
public:
    // Keeps `words` (no copy); when `owner` is set they are released with delete[].
    BitMapW32Int(unsigned int* words, unsigned int n, bool owner);
    // Loads from `stream`; *error receives the load code, and the object is
    // usable only when it is 0 (otherwise it is empty and owns nothing).
    BitMapW32Int(FILE* stream, int* error);
    ~BitMapW32Int();
    BitMapW32Int(const BitMapW32Int&) = delete;
    BitMapW32Int& operator=(const BitMapW32Int&) = delete;

    // Bit i; false for i >= n.
    bool IsBitSet(unsigned int i);

    // Stream format: n, then n/32 + 1 words, unsigned 32-bit in host order.
    // save: 0, 20 null stream, 21 short write.  load: 0, 23 null stream,
    // 25 no n, 1 out of memory, 27 short word array.  A failed load leaves
    // the object as it was.
    int save(FILE* stream);
    int load(FILE* stream);

    // n when the words are owned, else 0.
    unsigned int SpaceRequirementInBits();

    unsigned int* bitArray;
    bool ownsArray;
    unsigned int length;
};

#endif
