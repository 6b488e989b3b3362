// LZ-End parser: each phrase is the longest prefix of the rest of the text
// that ends, in an earlier copy, exactly where an earlier phrase ends, plus
// one explicit character.  Extending a phrase by one character is one
// backward step over the BWT of the reversed text; a range minimum over the
// rows' prefix lengths tells when no earlier occurrence is left, and an
// ordered set of the rows of the phrase ends tells whether one ends at a
// phrase end.
//
// Rows are those of the suffix array of the reversed text R (the terminator
// stays last); row r stands for the text prefix of length n - 1 - SA_R[r].
// Besides the parse files, the constructor writes R to "<name>.rev".
#ifndef LZ_LZEND_H
#define LZ_LZEND_H

#include "lz/LZparser.h"

class RMQ;
class static_permutation_mrrr;

// Index of the largest of values[from .. to] (the first one on ties), or
// 0xFFFFFFFF when to < from.
unsigned int getMax(const unsigned int* values, unsigned int from, unsigned int to);

class LZend : public LZparser {
public:
    explicit LZend(const char* fileName);
    ~LZend() override;

    // Writes every phrase, closes the parse files, prints the number of
    // backward steps and returns the number of phrases.
    int parse() override;
    // log(phrases) + logSigma + log(length) + 2 log(log(length)) - 2: the
    // source phrase number, the character and a delta-coded length.
    unsigned int add_bits(unsigned int position, unsigned int length) override;

    // Bytes c in bwt[0 .. i-1].
    unsigned int Occ(unsigned char c, unsigned int i);
    // One backward step over 1-based rows (see lzend::backwardStep); the C
    // array argument is not used, the parser's own is.
    void get_rows(int* newLo, int* newHi, int lo, int hi, unsigned char c, unsigned int* C);
    // Row of the suffix of R starting at a.
    unsigned int SAI(unsigned int a);
    // SA_R[i].
    unsigned int SA(unsigned int i);
    unsigned char L(unsigned int i);
    // Row j, column c: bytes c in bwt[0 .. step*j - 1]; n / step + 1 rows.
    int* precomputeOcc(unsigned int step, unsigned int n);

    unsigned int* suffixArray;  // prefix length of each row
    static_permutation_mrrr* permutation;  // rev_pi(p) = row of the prefix of length p
    RMQ* rmq;
    unsigned int* charCounts;
    unsigned char* bwt;
    int occSampling;
    int* occTable;
};

#endif
