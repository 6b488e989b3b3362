// Bit sequence on BitRankW32Int: the bits are copied, and the sample rate is
// the number of words per rank superblock.
#ifndef SUCCINCT_PERMUTATION_COMPONENT_STATIC_BITSEQUENCE_BRW32_H
#define SUCCINCT_PERMUTATION_COMPONENT_STATIC_BITSEQUENCE_BRW32_H

#include "succinct/permutation_component/static_bitsequence.h"

class BitRankW32Int;

class static_bitsequence_brw32 : public static_bitsequence {
public:
    // bits holds at least length bits (length / 32 + 1 words are read when
    // length is a multiple of 32, length / 32 rounded up otherwise).
    static_bitsequence_brw32(const unsigned int* bits, unsigned int length, unsigned int sample_rate);
    ~static_bitsequence_brw32() override;
    static_bitsequence_brw32(const static_bitsequence_brw32&) = delete;
    static_bitsequence_brw32& operator=(const static_bitsequence_brw32&) = delete;

    unsigned int length() const override;
    bool access(unsigned int i) const override;
    unsigned int rank1(unsigned int i) const override;
    unsigned int size() const override;
    // The BitRankW32Int stream format.
    int save(FILE* stream) const override;
    // Null when the stream does not hold a complete sequence.
    static static_bitsequence_brw32* load(FILE* stream);

private:
    explicit static_bitsequence_brw32(BitRankW32Int* bits) : bits(bits) {}
    BitRankW32Int* bits;
};

#endif
