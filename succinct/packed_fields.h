// Fields of `width` bits (0..32) packed in 32-bit words, least significant
// bit first: field i starts at bit i * width, its low bits in the low bits of
// its word, and continues at bit 0 of the next word when it crosses one.
#ifndef SUCCINCT_PACKED_FIELDS_H
#define SUCCINCT_PACKED_FIELDS_H

#include <cstdint>

namespace packed {

// Words needed for `count` fields.
inline uint64_t wordsFor(uint64_t count, unsigned int width) { return (count * width + 31) / 32; }

// Reads only the words the field occupies.
inline unsigned int get(const unsigned int* words, uint64_t i, unsigned int width) {
    if (width == 0) return 0;
    const uint64_t bit = i * width;
    const unsigned int off = unsigned(bit % 32);
    const unsigned int* w = words + bit / 32;
    uint64_t v = w[0] >> off;
    if (off + width > 32) v |= uint64_t(w[1]) << (32 - off);
    return unsigned(v & (0xFFFFFFFFu >> (32 - width)));
}

// Sets field i to value mod 2^width; no other bit changes.
inline void set(unsigned int* words, uint64_t i, unsigned int width, unsigned int value) {
    if (width == 0) return;
    const uint64_t bit = i * width;
    const unsigned int off = unsigned(bit % 32);
    unsigned int* w = words + bit / 32;
    const uint64_t mask = uint64_t(0xFFFFFFFFu >> (32 - width)) << off;
    const uint64_t field = (uint64_t(value) << off) & mask;
    w[0] = (w[0] & ~unsigned(mask)) | unsigned(field);
    if (off + width > 32) w[1] = (w[1] & ~unsigned(mask >> 32)) | unsigned(field >> 32);
}

}  // namespace packed

#endif
