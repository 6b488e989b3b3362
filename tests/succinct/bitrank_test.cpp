/*
 * Checks BitRankW32Int, a bit vector with a directory of set-bit counts per superblock of
 * 32*factor bits. It tests the byte tables it relies on and compares rank, select, next and prev
 * with brute force over a range of sizes and factors. Further tests cover how a factor of 0 or an
 * oversized factor is chosen (read back from the saved header), how space is counted, and round
 * trips through a stream. Every truncation point and each corrupted header or directory field has
 * its own load code. A failed load keeps the object as it was.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <cstring>
#include <memory>

#include "bit_vector_fixture.h"
#include "succinct/bitrankw32int.h"

namespace {

// The all-ones value returned by select(0) and by prev when no set bit lies at or before the
// position.
const unsigned kNone = 0xFFFFFFFFu;

TEST(ByteTables, CountAndLowestBitOfEveryByte) {
    // For a nonzero byte, select_tab holds the 1-based index of its lowest set bit. For example,
    // 12 (binary 1100) gives ctz 2 + 1 = 3.
    EXPECT_EQ(select_tab[0], 0);
    for (unsigned b = 0; b < 256; ++b) {
        EXPECT_EQ(__popcount_tab[b], std::bitset<8>(b).count()) << b;
        if (b) {
            EXPECT_EQ(select_tab[b], __builtin_ctz(b) + 1) << b;
        }
    }
}

// The saved header fields: n and factor.
std::pair<unsigned, unsigned> saved_header(BitRankW32Int& b) {
    // The stream is saved, then its first two 32-bit words are copied in the machine's byte order.
    FILE* f = tmpfile();
    EXPECT_EQ(b.save(f), 0);
    const std::string bytes = stream_bytes(f);
    fclose(f);
    unsigned head[2];
    memcpy(head, bytes.data(), sizeof head);
    return {head[0], head[1]};
}

struct Case {
    const char* name;
    unsigned n;
    double density;
    unsigned factor;
};

class BitRankAgainstReference : public ::testing::TestWithParam<Case> {};

// Every position and every select argument against brute force.
TEST_P(BitRankAgainstReference, AllQueries) {
    const Case c = GetParam();
    // The seed mixes n and factor so that each case gets its own bits.
    const RandomBits ref(c.n, c.density, c.n * 31 + c.factor);
    BitRankW32Int b(ref.words(), c.n, true, c.factor);

    unsigned ones = 0;
    // last_set holds the latest set bit at or before i. prev is only checked once one exists,
    // because before that it returns kNone.
    unsigned last_set = kNone;
    std::vector<unsigned> positions;
    for (unsigned i = 0; i < c.n; ++i) {
        if (ref.bits[i]) {
            ++ones;
            last_set = i;
            positions.push_back(i);
        }
        ASSERT_EQ(b.IsBitSet(i), bool(ref.bits[i])) << i;
        // ones is incremented before the check, so rank(i) counts set bits in [0, i] including
        // position i.
        ASSERT_EQ(b.rank(i), ones) << i;
        if (last_set != kNone) {
            ASSERT_EQ(b.prev(i), last_set) << i;
        }
    }
    // The loop walks down from n - 1 with next_set starting at n, so next(i) must be the first set
    // position at or after i, or n when there is none.
    for (unsigned i = c.n, next_set = c.n; i-- > 0;) {
        if (ref.bits[i]) next_set = i;
        ASSERT_EQ(b.next(i), next_set) << i;
    }
    // select is 1-based; asking for one more set bit than exist returns n.
    for (unsigned x = 1; x <= ones; ++x) ASSERT_EQ(b.select(x), positions[x - 1]) << x;
    EXPECT_EQ(b.select(ones + 1), c.n);
}

// The cases cover a factor of 0 (derived from n), factor 1, a factor far above what n needs, a
// length that is a multiple of 32 and a 5-bit partial word. Each case name becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Vectors, BitRankAgainstReference,
    ::testing::Values(Case{"dense", 20000, 0.5, 20}, Case{"sparse", 50000, 0.01, 20},
                      Case{"empty", 3000, 0.0, 20}, Case{"all_ones", 3001, 1.0, 20},
                      Case{"multiple_of_32", 640 * 7, 0.5, 20},
                      Case{"one_word_superblocks", 1000, 0.3, 1},
                      Case{"factor_0", 10000, 0.2, 0}, Case{"factor_0_single_bit", 1, 1.0, 0},
                      Case{"short_partial_word", 5, 1.0, 3}, Case{"huge_factor", 2000, 0.5, 1000}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(BitRank, MultipleOf32KeepsASpareWordAndCountsEverything) {
    const unsigned n = 64;
    // 64 bits fill two words exactly; a third, zero word is still supplied, matching the n/32 + 1
    // words that RandomBits::words allocates.
    unsigned* w = new unsigned[3]{0xFFFFFFFFu, 0xFFFFFFFFu, 0};
    BitRankW32Int b(w, n, true, 1);
    EXPECT_EQ(b.rank(n - 1), 64u);
    EXPECT_EQ(b.select(64), 63u);
    EXPECT_EQ(b.select(65), n);
    EXPECT_EQ(b.next(40), 40u);
    EXPECT_EQ(b.prev(63), 63u);
}

TEST(BitRank, QueriesOutsideTheVector) {
    // With n = 10 and only bits 0 and 2 set, a rank past the end stays at 2. next past the last
    // set bit, or far past the end, returns n = 10, and prev from far away returns 2.
    unsigned* w = new unsigned[2]{0x00000005u, 0};  // bits 0 and 2
    BitRankW32Int b(w, 10, true, 1);
    EXPECT_EQ(b.select(0), kNone);
    EXPECT_EQ(b.rank(50), 2u);
    EXPECT_FALSE(b.IsBitSet(1u << 20));
    EXPECT_EQ(b.next(1u << 20), 10u);
    EXPECT_EQ(b.next(3), 10u);
    EXPECT_EQ(b.prev(1u << 20), 2u);

    unsigned* high = new unsigned[2]{0x80000000u, 0};  // only bit 31
    BitRankW32Int h(high, 40, true, 1);
    // With only bit 31 set, prev(30) finds nothing, while prev(39) reaches back into word 0.
    EXPECT_EQ(h.prev(30), kNone);
    EXPECT_EQ(h.prev(39), 31u);

    // Even an empty vector gets one word. select(1) and next(0) return n = 0 and prev returns
    // kNone.
    BitRankW32Int empty(new unsigned[1](), 0, true, 0);
    EXPECT_EQ(empty.rank(0), 0u);
    EXPECT_EQ(empty.select(1), 0u);
    EXPECT_EQ(empty.next(0), 0u);
    EXPECT_EQ(empty.prev(0), kNone);
}

TEST(BitRank, FactorZeroTakesTheBitLengthOfNMinusOneAndHugeFactorsAreLowered) {
    const RandomBits ref(1000, 0.5, 1);
    // Factor 0 takes the bit length of n - 1 = 999, which is 10, so superblocks are 320 bits and
    // 1000/320 = 3 directory words are counted. The extra 384 bits appear in every space figure in
    // these tests.
    BitRankW32Int b(ref.words(), 1000, true, 0);
    EXPECT_EQ(saved_header(b), std::make_pair(1000u, 10u));
    // Superblocks of 320 bits: 3 directory words counted.
    EXPECT_EQ(b.SpaceRequirementInBits(), 1000u + 3 * 32 + 384);

    // For n = 1, n - 1 is 0, and the factor saved is 1, not 0.
    BitRankW32Int single(new unsigned[1]{1}, 1, true, 0);
    EXPECT_EQ(saved_header(single).second, 1u);
    EXPECT_EQ(single.rank(0), 1u);

    // 32 * factor must fit 32 bits.
    BitRankW32Int huge(new unsigned[4]{1, 2, 4, 8}, 100, true, 0xFFFFFFFFu);
    EXPECT_EQ(saved_header(huge).second, 0x7FFFFFFu);
    EXPECT_EQ(huge.rank(99), 4u);
    EXPECT_EQ(huge.select(4), 99u);
}

TEST(BitRank, SpaceCountsWordsOnlyWhenOwned) {
    const RandomBits ref(10000, 0.5, 2);
    std::unique_ptr<unsigned[]> words(ref.words());
    BitRankW32Int borrowed(words.get(), 10000, false, 20);
    // Factor 20 means 640-bit superblocks, so 10000/640 = 15 directory words. Borrowed words add
    // nothing.
    EXPECT_EQ(borrowed.SpaceRequirementInBits(), 10000u / 640 * 32 + 384);
    // With ownsArray set, the 10000 word bits are counted too. The flag is cleared again so the
    // destructor leaves the words to the unique_ptr.
    borrowed.ownsArray = true;
    EXPECT_EQ(borrowed.SpaceRequirementInBits(), 10000u + 10000u / 640 * 32 + 384);
    borrowed.ownsArray = false;
}

// A saved vector in the middle of a file, as the Re-Pair postings keep it.
TEST(BitRankStream, RoundTripIsByteExactAndReadsExactly) {
    const RandomBits ref(5000, 0.4, 3);
    std::unique_ptr<unsigned[]> words(ref.words());
    BitRankW32Int original(words.get(), 5000, false, 20);

    FILE* f = tmpfile();
    // The four bytes in front put the vector at offset 4. The bytes after it show that loading
    // stops exactly at end_of_vector.
    fputs("head", f);
    ASSERT_EQ(original.save(f), 0);
    const long end_of_vector = ftell(f);
    fputs("tail", f);
    fseek(f, 4, SEEK_SET);
    int code = -1;
    BitRankW32Int loaded(f, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(ftell(f), end_of_vector);

    EXPECT_TRUE(loaded.ownsArray);
    EXPECT_EQ(loaded.length, 5000u);
    EXPECT_EQ(memcmp(loaded.bitArray, words.get(), (5000 / 32 + 1) * 4), 0);
    // 5000/640 = 7 directory words, so the same counting as for the borrowed vector applies, now
    // with the words owned.
    EXPECT_EQ(loaded.SpaceRequirementInBits(), 5000u + 5000u / 640 * 32 + 384);
    for (unsigned i = 0; i < 5000; i += 7) ASSERT_EQ(loaded.rank(i), original.rank(i));
    for (unsigned x = 1; x < 900; x += 5) ASSERT_EQ(loaded.select(x), original.select(x));

    FILE* again = tmpfile();
    ASSERT_EQ(loaded.save(again), 0);
    EXPECT_EQ(stream_bytes(again), stream_bytes(f).substr(4, end_of_vector - 4));
    fclose(again);
    fclose(f);
}

std::string saved_bytes(unsigned n, unsigned factor) {
    const RandomBits ref(n, 0.5, 4);
    BitRankW32Int b(ref.words(), n, true, factor);
    FILE* f = tmpfile();
    // The save code is not checked here; callers compare sizes or load codes instead.
    b.save(f);
    std::string s = stream_bytes(f);
    fclose(f);
    return s;
}

// n = 100, factor 1: 2 header fields, 4 words, 4 directory entries.
TEST(BitRankStream, EveryTruncationPointHasItsCode) {
    // Header is 8 bytes (n and factor), then 100/32 + 1 = 4 words (16 bytes), then 4 directory
    // entries (16 bytes), 40 in all. A cut inside n gives 25, inside factor 26, inside the words
    // 27 and inside the directory 28.
    const std::string full = saved_bytes(100, 1);
    ASSERT_EQ(full.size(), 40u);
    for (size_t len = 0; len < full.size(); ++len) {
        const int expected = len < 4 ? 25 : len < 8 ? 26 : len < 24 ? 27 : 28;
        expect_refused_load<BitRankW32Int>(full.substr(0, len), expected);
    }
    EXPECT_EQ(load_code<BitRankW32Int>(full), 0);
}

TEST(BitRankStream, RefusesBadHeadersAndDirectories) {
    const std::string full = saved_bytes(100, 1);
    // Overwrites one 32-bit field: index 0 is n, 1 is factor, 2 to 5 are the words, and 6 to 9 the
    // directory.
    auto with_word = [&](size_t index, unsigned value) {
        std::string s = full;
        memcpy(&s[index * 4], &value, 4);
        return s;
    };
    // Unlike the constructor, loading does not derive or lower the factor: 0 and 2^30 (whose 32 *
    // factor overflows) are both refused with 26. The directory must start at 0 and agree with the
    // words (28), and n must fit the words present (27).
    const struct {
        const char* what;
        size_t word;
        unsigned value;
        int code;
    } cases[] = {
        {"factor 0", 1, 0, 26},
        {"superblock size overflows", 1, 1u << 30, 26},
        {"directory disagrees with the words", 7, 12345, 28},
        {"directory entry 0 is not 0", 6, 1, 28},
        {"n beyond the data", 0, 10000, 27},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load_code<BitRankW32Int>(with_word(c.word, c.value)), c.code) << c.what;
}

TEST(BitRankStream, NullAndUnwritableStreams) {
    BitRankW32Int b(new unsigned[1](), 3, true, 1);
    EXPECT_EQ(b.save(nullptr), 20);
    EXPECT_EQ(b.load(nullptr), 23);
    FILE* read_only = fopen("/dev/null", "r");
    ASSERT_NE(read_only, nullptr);
    EXPECT_EQ(b.save(read_only), 21);
    fclose(read_only);
    // A full disk: the few bytes fit the stdio buffer, so only the flush
    // inside save can tell.
    FILE* full = fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(b.save(full), 21);
    fclose(full);
}

TEST(BitRankStream, FailedLoadKeepsTheObjectAndGoodLoadReplacesIt) {
    unsigned* w = new unsigned[2]{0x0F, 0};
    // b holds 4 set bits in 40. A 30-byte stream stops inside the directory, so the load gives 28
    // and b keeps its old length and bits.
    BitRankW32Int b(w, 40, true, 1);
    FILE* f = stream_of(saved_bytes(100, 1).substr(0, 30));
    EXPECT_EQ(b.load(f), 28);
    fclose(f);
    EXPECT_EQ(b.length, 40u);
    EXPECT_EQ(b.rank(39), 4u);

    f = stream_of(saved_bytes(100, 1));
    // A complete stream replaces the contents, and the object then owns its newly read words.
    EXPECT_EQ(b.load(f), 0);
    fclose(f);
    EXPECT_EQ(b.length, 100u);
    EXPECT_TRUE(b.ownsArray);
}

}  // namespace
