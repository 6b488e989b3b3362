/*
 * Checks BitMapW32Int, a plain membership bitmap over 32-bit words. Queries are compared with a
 * random reference, including positions past the end, and space is counted only for words the map
 * owns. A saved map is loaded from the middle of a stream and must read exactly its own bytes.
 * Each truncation, null stream or unwritable stream has its own code, and a failed load leaves the
 * map unchanged. One test takes over the words of a loaded BitRankW32Int.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "bit_vector_fixture.h"
#include "succinct/bitmapw32int.h"
#include "succinct/bitrankw32int.h"

namespace {

TEST(BitMap, MembershipMatchesTheBits) {
    // The sizes cover an empty map, one bit and the word edges 31 and 32. Each size is also the
    // seed, so every run sees the same bits.
    for (unsigned n : {0u, 1u, 31u, 32u, 1000u}) {
        const RandomBits ref(n, 0.5, n);
        // The words come from new[] and are handed over with ownership, so the map deletes them.
        BitMapW32Int m(ref.words(), n, true);
        for (unsigned i = 0; i < n; ++i) ASSERT_EQ(m.IsBitSet(i), bool(ref.bits[i])) << n << " " << i;
        EXPECT_FALSE(m.IsBitSet(n));
        EXPECT_FALSE(m.IsBitSet(1u << 30));
        // Owned space is the bit length itself, here not rounded up to whole words.
        EXPECT_EQ(m.SpaceRequirementInBits(), n);
    }
}

TEST(BitMap, BorrowedWordsCostNothing) {
    unsigned words[2] = {1, 0};
    BitMapW32Int m(words, 40, false);
    EXPECT_EQ(m.SpaceRequirementInBits(), 0u);
    EXPECT_TRUE(m.IsBitSet(0));
}

TEST(BitMapStream, RoundTripIsByteExactAndReadsExactly) {
    const RandomBits ref(777, 0.3, 9);
    std::unique_ptr<unsigned[]> words(ref.words());
    BitMapW32Int original(words.get(), 777, false);
    FILE* f = tmpfile();
    // Two bytes written before the map and four after it show that loading starts at the current
    // offset and stops at the end of the saved bytes.
    fputs("xy", f);
    ASSERT_EQ(original.save(f), 0);
    const long end = ftell(f);
    fputs("tail", f);
    fseek(f, 2, SEEK_SET);

    int code = -1;
    BitMapW32Int loaded(f, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(ftell(f), end);
    EXPECT_TRUE(loaded.ownsArray);
    EXPECT_EQ(loaded.length, 777u);
    // 777 bits take 777/32 + 1 = 25 words, so 100 bytes are compared.
    EXPECT_EQ(memcmp(loaded.bitArray, words.get(), (777 / 32 + 1) * 4), 0);
    EXPECT_EQ(loaded.SpaceRequirementInBits(), 777u);

    FILE* again = tmpfile();
    ASSERT_EQ(loaded.save(again), 0);
    EXPECT_EQ(stream_bytes(again), stream_bytes(f).substr(2, end - 2));
    fclose(again);
    fclose(f);
}

TEST(BitMapStream, EveryTruncationPointHasItsCode) {
    // Three words cover 70 bits. The saved form is a 4-byte length followed by 12 bytes of words,
    // so a cut inside the length gives 25 and a cut inside the words gives 27.
    BitMapW32Int m(new unsigned[3]{5, 6, 7}, 70, true);
    FILE* f = tmpfile();
    ASSERT_EQ(m.save(f), 0);
    const std::string full = stream_bytes(f);
    fclose(f);
    ASSERT_EQ(full.size(), 16u);
    for (size_t len = 0; len < full.size(); ++len)
        expect_refused_load<BitMapW32Int>(full.substr(0, len), len < 4 ? 25 : 27);
    EXPECT_EQ(load_code<BitMapW32Int>(full), 0);
}

TEST(BitMapStream, NullUnwritableAndFailedLoads) {
    BitMapW32Int m(new unsigned[1]{3}, 2, true);
    EXPECT_EQ(m.save(nullptr), 20);
    // A null stream gives 20 when saving and 23 when loading; /dev/null opened for reading then
    // fails the write with 21 and the read with 25.
    EXPECT_EQ(m.load(nullptr), 23);
    FILE* read_only = fopen("/dev/null", "r");
    ASSERT_NE(read_only, nullptr);
    EXPECT_EQ(m.save(read_only), 21);
    EXPECT_EQ(m.load(read_only), 25);
    fclose(read_only);
    // A full disk: the few bytes fit the stdio buffer, so only the flush
    // inside save can tell.
    FILE* full = fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(m.save(full), 21);
    fclose(full);
    // None of these failures touched the map, so it still holds its 2 bits.
    EXPECT_EQ(m.length, 2u);
    EXPECT_TRUE(m.IsBitSet(1));
}

// The Re-Pair postings load a rank vector, keep only its words as a bitmap
// and destroy the rank vector.
TEST(BitMap, TakesOverTheWordsOfALoadedRankVector) {
    const RandomBits ref(300, 0.5, 5);
    BitRankW32Int source(ref.words(), 300, true, 20);
    FILE* f = tmpfile();
    ASSERT_EQ(source.save(f), 0);
    rewind(f);
    int code = -1;
    auto* loaded = new BitRankW32Int(f, &code);
    fclose(f);
    ASSERT_EQ(code, 0);
    // The map covers loaded->length - 1 = 299 bits and takes ownership of bitArray. Clearing
    // ownsArray before the delete stops the rank vector from freeing words that the map now owns.
    BitMapW32Int map(loaded->bitArray, loaded->length - 1, true);
    loaded->ownsArray = false;
    delete loaded;
    for (unsigned i = 0; i < 299; ++i) ASSERT_EQ(map.IsBitSet(i), bool(ref.bits[i])) << i;
}

}  // namespace
