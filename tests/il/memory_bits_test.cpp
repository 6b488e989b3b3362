/*
 * Tests the bit helpers bits, bitread and bitwrite against a reference that moves one bit at a
 * time, and the allocation wrappers Malloc and Free. A field is given by a bit position and a
 * width below 32, with bit p in bit p%32 of word p/32. The cases cover zero width, values wider
 * than the field, fields that cross a word boundary, and neighbouring bits that must keep their
 * values.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/memory_bits.h"

namespace {

// Reference: one bit at a time, with bit p in bit p%32 of word p/32.
unsigned reference_read(const std::vector<unsigned>& a, unsigned pos, unsigned width) {
    unsigned v = 0;
    // Bit i of the result comes from absolute bit pos+i. A field at pos 30 of width 4 takes bits
    // 30 and 31 of word 0, then bits 0 and 1 of word 1.
    for (unsigned i = 0; i < width; ++i) v |= ((a[(pos + i) / 32] >> ((pos + i) % 32)) & 1u) << i;
    return v;
}

void reference_write(std::vector<unsigned>& a, unsigned pos, unsigned width, unsigned value) {
    for (unsigned i = 0; i < width; ++i) {
        const unsigned bit = (value >> i) & 1u;
        unsigned& w = a[(pos + i) / 32];
        // The target bit is cleared and then the value's bit is ORed in, so only width bits from
        // pos change, and value bits at or above width are ignored.
        w = (w & ~(1u << ((pos + i) % 32))) | (bit << ((pos + i) % 32));
    }
}

TEST(MemoryBits, BitsCountsBinaryDigits) {
    EXPECT_EQ(bits(0), 0u);
    EXPECT_EQ(bits(1), 1u);
    EXPECT_EQ(bits(2), 2u);
    EXPECT_EQ(bits(3), 2u);
    EXPECT_EQ(bits(4), 3u);
    EXPECT_EQ(bits(0x7fffffffu), 31u);
    // bits counts binary digits, so bits(0) is 0 rather than 1 and a full word gives 32.
    EXPECT_EQ(bits(0xffffffffu), 32u);
}

TEST(MemoryBits, WidthZeroReadsZeroAndWritesNothing) {
    unsigned a[2] = {0xffffffffu, 0xffffffffu};
    EXPECT_EQ(bitread(a, 5, 0), 0u);
    bitwrite(a, 5, 0, 0);
    EXPECT_EQ(a[0], 0xffffffffu);
}

TEST(MemoryBits, ValueIsStoredModuloWidthAndNeighboursKeepTheirBits) {
    unsigned a[2] = {0, 0};
    bitwrite(a, 10, 1, 1);  // the bit right after the field below
    // 13 is 1101 in binary, and a width of 3 keeps 101 = 5; the bit at 10 set just before must
    // survive.
    bitwrite(a, 7, 3, 13);
    EXPECT_EQ(bitread(a, 7, 3), 5u);
    EXPECT_EQ(bitread(a, 10, 1), 1u);
    EXPECT_EQ(a[0], (5u << 7) | (1u << 10));
}

TEST(MemoryBits, SingleBitFollowsTheWordRule) {
    unsigned a[2] = {0, 0};
    // Position 33 is bit 1 of word 1, hence a[1] == 2.
    bitwrite(a, 33, 1, 1);
    EXPECT_EQ(a[1], 2u);
    EXPECT_EQ(a[0], 0u);
}

TEST(MemoryBits, Width31FieldAcrossAWordBoundaryReadsBackWhole) {
    unsigned a[3] = {0xffffffffu, 0xffffffffu, 0xffffffffu};
    // Positions 30 to 60 cover bits 30-31 of word 0 and bits 0-28 of word 1; the all-ones
    // background shows any bit cleared outside the field.
    bitwrite(a, 30, 31, 0x5a5a5a5au & 0x7fffffffu);
    EXPECT_EQ(bitread(a, 30, 31), 0x5a5a5a5au & 0x7fffffffu);
    EXPECT_EQ(bitread(a, 0, 30), (1u << 30) - 1);  // bits before the field untouched
    EXPECT_EQ(a[1] >> 29, 7u);                     // bits after the field untouched
    EXPECT_EQ(a[2], 0xffffffffu);
}

TEST(MemoryBits, FieldEndingOnTheLastWordDoesNotReadPastIt) {
    std::vector<unsigned> a(1, 0);
    // Bits 20 to 31 fill the one word exactly, so any access to a second word would fall outside
    // the vector.
    bitwrite(a.data(), 20, 12, 0xabc);
    EXPECT_EQ(bitread(a.data(), 20, 12), 0xabcu);
}

TEST(MemoryBits, AgreesWithBitByBitReferenceOnRandomFields) {
    std::mt19937 rng(7);
    std::vector<unsigned> fast(64), slow(64);
    for (int i = 0; i < 20000; ++i) {
        const unsigned width = rng() % 32;
        // Positions stop 31 bits short of the 2048-bit array, so a field of width up to 31 never
        // runs past the last word.
        const unsigned pos = rng() % (64 * 32 - 31);
        // Full 32-bit random values exercise the cut to width on every write.
        const unsigned value = rng();
        bitwrite(fast.data(), pos, width, value);
        reference_write(slow, pos, width, value);
        ASSERT_EQ(fast, slow) << "pos " << pos << " width " << width;
        const unsigned rpos = rng() % (64 * 32 - 31), rwidth = rng() % 32;
        ASSERT_EQ(bitread(fast.data(), rpos, rwidth), reference_read(slow, rpos, rwidth));
    }
}

TEST(MemoryBits, MallocZeroGivesABlockFreeAccepts) {
    // Malloc(0) must still return a non-null block, and Free must accept both that block and
    // nullptr.
    void* block = Malloc(0);
    EXPECT_NE(block, nullptr);
    Free(block);
    Free(nullptr);
}

TEST(MemoryBitsDeathTest, MallocExhaustionEndsWithStatus1) {
#ifdef CILT_SANITIZED
    GTEST_SKIP() << "exhausts memory on purpose, which the sanitizer reports as a fault";
#endif
    // ~0ul >> 1 is the largest positive unsigned long; the request cannot be met, and the process
    // must exit with status 1 and "out of memory" on stderr instead of returning.
    EXPECT_EXIT(Malloc(~0ul >> 1), ::testing::ExitedWithCode(1), "out of memory");
}

}  // namespace
