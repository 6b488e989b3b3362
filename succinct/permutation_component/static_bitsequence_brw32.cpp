/*
 * Adapts BitRankW32Int to the static_bitsequence interface. The constructor copies and masks the
 * caller's bits before handing them over, so the caller's buffer is never kept. load wraps a
 * BitRankW32Int read from the stream, or returns null when reading reports an error.
 */
#include "succinct/permutation_component/static_bitsequence_brw32.h"

#include "succinct/bitrankw32int.h"

static_bitsequence_brw32::static_bitsequence_brw32(const unsigned int* source, unsigned int length,
                                                   unsigned int sample_rate) {
    // BitRankW32Int reads length / 32 + 1 words and wants the bits past the
    // end cleared.
    unsigned int words = length / 32 + 1;
    // Value-initialised, so the extra word is zero when length is a multiple of 32: with length
    // 64, three words are allocated, two are copied and the third stays 0.
    unsigned int* copy = new unsigned int[words]();
    for (unsigned int w = 0; w < (length + 31) / 32; w++) copy[w] = source[w];
    // Clears the bits past the end in the last partial word: with length 40, word 1 keeps only its
    // low 8 bits.
    if (length % 32) copy[length / 32] &= (1u << (length % 32)) - 1;
    bits = new BitRankW32Int(copy, length, true, sample_rate);
}

static_bitsequence_brw32::~static_bitsequence_brw32() { delete bits; }

unsigned int static_bitsequence_brw32::length() const { return bits->length; }

bool static_bitsequence_brw32::access(unsigned int i) const { return bits->IsBitSet(i); }

unsigned int static_bitsequence_brw32::rank1(unsigned int i) const { return bits->rank(i); }

unsigned int static_bitsequence_brw32::size() const {
    return sizeof(*this) + (bits->SpaceRequirementInBits() + 7) / 8;
}

int static_bitsequence_brw32::save(FILE* stream) const { return bits->save(stream); }

static_bitsequence_brw32* static_bitsequence_brw32::load(FILE* stream) {
    int error = 0;
    BitRankW32Int* loaded = new BitRankW32Int(stream, &error);
    if (error != 0) {
        delete loaded;
        return nullptr;
    }
    return new static_bitsequence_brw32(loaded);
}
