// Builds static_bitsequence_brw32 sequences with a fixed sample rate.
#ifndef SUCCINCT_STATIC_BITSEQUENCE_BUILDER_BRW32_H
#define SUCCINCT_STATIC_BITSEQUENCE_BUILDER_BRW32_H

#include "succinct/static_bitsequence_builder.h"

// Holds only the sample rate, so one builder can serve any number of build calls.
class static_bitsequence_builder_brw32 : public static_bitsequence_builder {
public:
    explicit static_bitsequence_builder_brw32(unsigned int sample_rate) : sample_rate(sample_rate) {}
    ~static_bitsequence_builder_brw32() override = default;
    static_bitsequence* build(unsigned int* bits, unsigned int length) override;

private:
    // Words per rank superblock, passed unchanged to every sequence this builder makes.
    unsigned int sample_rate;
};

#endif
