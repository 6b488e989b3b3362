// LZ77 parser whose sources lie wholly before each phrase.  Phrase lengths
// are 1, 2 or 2^k + 1, so a length costs 5 bits in the size estimate.  The
// leftmost occurrence of a growing pattern is found by narrowing a suffix-
// array interval and taking its range minimum.
#ifndef LZ_LZ77_2_H
#define LZ_LZ77_2_H

#include <vector>

#include "lz/LZparser.h"

class FirstOccurrences;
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
    // Narrows [lo, hi], the rows of the suffixes starting with pattern[0 ..
    // d-1], to those starting with pattern[0 .. k-1] (k >= d).
    void narrowTo(int& lo, int& hi, const unsigned char* pattern, unsigned int d, unsigned int k) const;

    // Entry 256 a + b: the first row of the suffixes starting with bytes a b
    // (a not the terminator); entry 65536 is n.  The widest intervals, whose
    // searches would cost the most, are looked up here instead.
    std::vector<unsigned int> pairStarts;
    // Leftmost occurrences of the short strings that occur at least FREQUENT
    // times: their suffix-array intervals are the widest to search.
    static constexpr unsigned int FREQUENT = 24;
    FirstOccurrences* firstOccurrences;
};

#endif
