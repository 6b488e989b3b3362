// What the two LZ-End parsers (LZend and LZEnd2) share: the index of the
// reversed text, the permutation from prefix lengths to rows, the range
// minima, the backward step and the size estimate.  They differ in how they
// count BWT occurrences (Occ) and in what they trace and time.
//
// Rows are those of the suffix array of the reversed text R (the terminator
// stays last); row r stands for the text prefix of length n - 1 - SA_R[r].
// Besides the parse files, construction writes R to "<name>.rev".
#ifndef LZ_LZEND_BASE_H
#define LZ_LZEND_BASE_H

#include <functional>

#include "lz/LZparser.h"

class FirstOccurrences;
class RMQ;
class static_permutation_mrrr;

class LZendBase : public LZparser {
public:
    ~LZendBase() override;

    // log(phrases) + logSigma + log(length) + 2 log(log(length)) - 2: the
    // source phrase number, the character and a delta-coded length.
    unsigned int add_bits(unsigned int position, unsigned int length) override;

    // Bytes c in bwt[0 .. i-1].
    virtual unsigned int Occ(unsigned char c, unsigned int i) = 0;
    // Starts loading what Occ(c, i) reads, so that the two counts of a
    // backward step wait for memory together rather than one after the other.
    virtual void prefetchOcc(unsigned char c, unsigned int i) const = 0;
    // One backward step over 1-based inclusive rows: from the rows of the
    // prefixes ending with x (lo = hi = -1 for the empty x) to those ending
    // with x followed by c; both -1 when none is left.  The C array argument
    // is not used: the parser's own is.
    void get_rows(int* newLo, int* newHi, int lo, int hi, unsigned char c, unsigned int* C);
    // Row of the suffix of R starting at a.
    unsigned int SAI(unsigned int a);
    // SA_R[i].
    unsigned int SA(unsigned int i);
    unsigned char L(unsigned int i);

    unsigned int* suffixArray;             // prefix length of each row
    static_permutation_mrrr* permutation;  // rev_pi(p) = row of the prefix of length p
    RMQ* rmq;                              // over suffixArray
    unsigned int* charCounts;              // C array of R
    unsigned char* bwt;                    // BWT of R

    // Rows of the short strings x that end many prefixes, looked up by the
    // bytes of x reversed: the first steps of a search, over the widest
    // intervals and so the dearest to count, become independent lookups.
    static constexpr unsigned int FREQUENT = 256;
    FirstOccurrences* shortPatterns;

protected:
    // Points of the construction where a parser may trace.
    enum class Stage { BeforeReverse, BeforeSuffixArray, AfterSuffixArray, BeforeCharCounts, BeforeBwt, AfterBwt,
                       BeforePermutation };
    // Builds everything but rmq, which the parser builds after its occurrence
    // table; trace(stage, SA_R) is called at each stage (SA_R null before it
    // exists, and prefix lengths from BeforePermutation on).
    LZendBase(const char* fileName, const std::function<void(Stage stage, const unsigned int* sa)>& trace);
    void buildRmq();
    // Builds shortPatterns; needs Occ, so the parser calls it once its
    // occurrence table exists.
    void buildShortPatterns();
};

#endif
