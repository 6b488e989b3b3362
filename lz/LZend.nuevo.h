// LZ-End parser that writes the same parse as LZend with a smaller
// occurrence table: 32-bit counts every 65536 BWT bytes and 16-bit counts,
// relative to them, every 512.  It traces its construction on stdout and
// reports the time spent in each kind of parse step.
#ifndef LZ_LZEND_NUEVO_H
#define LZ_LZEND_NUEVO_H

#include "lz/lzend_base.h"

class LZEnd2 : public LZendBase {
public:
    explicit LZEnd2(const char* fileName);
    ~LZEnd2() override;

    // As LZend::parse, then prints the time spent in range minima, the set of
    // phrase ends, backward steps and finding the rows of new phrase ends
    // (milliseconds), and the step count.
    int parse() override;

    // Bytes c in bwt[0 .. i-1], from the sample nearer to i.
    unsigned int Occ(unsigned char c, unsigned int i) override;
    void prefetchOcc(unsigned char c, unsigned int i) const override;
    // superCounts: (n >> 16) + 1 rows, row m = bytes of bwt[0 .. 65536m - 1];
    // blockCounts: (n >> 9) + 1 rows, row j = bytes of bwt[0 .. 512j - 1]
    // minus superCounts row j / 128.  256 columns each.
    void precomputeOcc(unsigned int** super, unsigned short** blocks, unsigned int n);

    unsigned int* superCounts;
    unsigned short* blockCounts;
};

#endif
