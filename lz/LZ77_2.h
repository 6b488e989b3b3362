// LZ77 parser whose sources lie wholly before each phrase.  Phrase lengths
// are 1, 2 or 2^k + 1, so a length costs 5 bits in the size estimate.  The
// leftmost occurrence of a growing pattern is found by narrowing a suffix-
// array interval and taking its range minimum.
#ifndef LZ_LZ77_2_H
#define LZ_LZ77_2_H

#include <vector>

#include "lz/LZparser.h"

class RMQ;

class LZ77_2 : public LZparser {
public:
    explicit LZ77_2(const char* fileName);
    ~LZ77_2() override;

    int parse() override;
    // logSigma + log(position) + 5.
    unsigned int add_bits(unsigned int position, unsigned int length) override;

    // Narrows the rows [lo, hi] whose suffixes share a prefix of length d to
    // those whose byte at depth d is c.  lo > hi on entry means no interval
    // yet (d = 0); lo > hi on return means no row is left.
    void findInterval(int& lo, int& hi, unsigned char c, unsigned int d);
    // First row of [lo, hi] whose byte at depth d is c, or hi + 1.
    int bsLeft(int lo, int hi, unsigned char c, unsigned int d);
    // Last row of [lo, hi] whose byte at depth d is c, when row lo has it.
    int bsRight(int lo, int hi, unsigned char c, unsigned int d);

    unsigned int* suffixArray;
    unsigned int* charCounts;
    RMQ* rmq;

private:
    // Byte at depth d of the suffix in row `row`; -1 past the end of the text.
    int byteAt(int row, unsigned int d) const;
    // findInterval for the pattern starting at pos; the second byte is looked
    // up in pairStarts instead of searched, as the widest intervals cost the
    // longest searches.
    void narrow(int& lo, int& hi, unsigned int pos, unsigned int d);

    // Entry 256 a + b: the first row of the suffixes starting with bytes a b
    // (a not the terminator); entry 65536 is n.
    std::vector<unsigned int> pairStarts;
};

#endif
