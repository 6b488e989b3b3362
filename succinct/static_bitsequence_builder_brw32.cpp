/*
 * Each call allocates a new sequence with this builder's sample rate, and the caller owns it.
 */
#include "succinct/static_bitsequence_builder_brw32.h"

#include "succinct/permutation_component/static_bitsequence_brw32.h"

static_bitsequence* static_bitsequence_builder_brw32::build(unsigned int* bits, unsigned int length) {
    return new static_bitsequence_brw32(bits, length, sample_rate);
}
