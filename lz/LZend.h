// LZ-End parser: each phrase is the longest prefix of the rest of the text
// that ends, in an earlier copy, exactly where an earlier phrase ends, plus
// one explicit character.  Extending a phrase by one character is one
// backward step over the BWT of the reversed text; a range minimum over the
// rows' prefix lengths tells when no earlier occurrence is left, and an
// ordered set of the rows of the phrase ends tells whether one ends at a
// phrase end.  Shared machinery: lz/lzend_base.h.
#ifndef LZ_LZEND_H
#define LZ_LZEND_H

#include "lz/lzend_base.h"

// Index of the largest of values[from .. to] (the first one on ties), or
// 0xFFFFFFFF when to < from.
unsigned int getMax(const unsigned int* values, unsigned int from, unsigned int to);

class LZend : public LZendBase {
public:
    // Prints SA_R[0] on stdout once the suffix array exists.
    explicit LZend(const char* fileName);
    ~LZend() override;

    // Writes every phrase, closes the parse files, prints the number of
    // backward steps and returns the number of phrases.
    int parse() override;

    // Bytes c in bwt[0 .. i-1], from the sample nearer to i.
    unsigned int Occ(unsigned char c, unsigned int i) override;
    void prefetchOcc(unsigned char c, unsigned int i) const override;
    // Row j, column c: bytes c in bwt[0 .. step*j - 1]; n / step + 1 rows.
    int* precomputeOcc(unsigned int step, unsigned int n);

    int occSampling;
    int* occTable;
};

#endif
