// Packed arrays of width w (0..32): entry i occupies bits i*w .. i*w + w - 1
// of an array of 32-bit words, bit k being bit (k mod 32) of word k / 32,
// least significant first, continuing into the next word at a boundary.
// An array of E entries occupies E*w/32 + 1 words; the arrays this library
// allocates carry one more zero word, so a read may always take two words.
#ifndef IL_REPAIR_PACKED_ARRAY_H
#define IL_REPAIR_PACKED_ARRAY_H

#include <cstdint>

namespace repair_packed {

// Words of a packed array of `entries` entries of width `width`.
inline uint64_t words(uint64_t entries, unsigned int width) { return entries * width / 32 + 1; }

// Entry i; `array` must hold one word past the entry's last bit.
inline unsigned int get(const unsigned int* array, unsigned int i, unsigned int width) {
    const uint64_t bit = static_cast<uint64_t>(i) * width;
    const uint64_t word = bit >> 5;
    const uint64_t window =
        array[word] | (static_cast<uint64_t>(array[word + 1]) << 32);
    const uint64_t mask = (uint64_t{1} << width) - 1;
    return static_cast<unsigned int>((window >> (bit & 31)) & mask);
}

// Stores `value` (fitting in `width` bits) as entry i of a zeroed array.
inline void put(unsigned int* array, unsigned int i, unsigned int width, unsigned int value) {
    if (width == 0) return;
    const uint64_t bit = static_cast<uint64_t>(i) * width;
    const uint64_t word = bit >> 5;
    const unsigned int offset = static_cast<unsigned int>(bit & 31);
    array[word] |= value << offset;
    if (offset + width > 32) array[word + 1] |= value >> (32 - offset);
}

// Bit i of a bit array.
inline bool bit(const unsigned int* array, unsigned int i) { return (array[i >> 5] >> (i & 31)) & 1u; }

// Number of halvings that bring x to 0.
inline unsigned int bitLength(uint64_t x) { return x == 0 ? 0 : 64 - __builtin_clzll(x); }

}  // namespace repair_packed

#endif
