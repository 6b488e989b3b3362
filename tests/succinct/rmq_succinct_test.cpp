/*
 * Checks RMQ_succinct against its static tables and against brute-force minima. The tables are
 * recomputed from their definitions. Small arrays are checked on every (i, j) pair, and a
 * million-element array on random ranges of growing span against ReferenceMin. Handcrafted arrays
 * pin which position wins among equal minima. Most tests accept any position in [i, j] that holds
 * the range minimum; only the tie tests fix the exact one. The death test shows 112 and 0 elements
 * are refused, so 113 is the smallest size used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "succinct/RMQ_succinct.h"

namespace {

TEST(RMQTables, MatchTheirDefinitions) {
    // Ballot numbers: (c - r + 1) / (c + 1) * C(r + c, r), exact in 64 bits.
    for (int r = 0; r <= 16; ++r)
        for (int c = 0; c <= 16; ++c) {
            long long binom = 1;
            // binom climbs to C(c + r, r) one step at a time. Each product binom * (c + k) equals
            // k * C(c + k, k), so the division is exact. For r = c = 8 it reaches 12870, and the
            // formula gives 1 * 12870 / 9 = 1430.
            for (int k = 1; k <= r; ++k) binom = binom * (c + k) / k;
            const long long expected = r > c ? 0 : (c - r + 1) * binom / (c + 1);
            EXPECT_EQ(RMQ_succinct::Catalan[r][c], expected) << r << "," << c;
        }
    EXPECT_EQ(RMQ_succinct::Catalan[8][8], 1430);
    EXPECT_EQ(RMQ_succinct::Catalan[16][16], 35357670);

    EXPECT_EQ(RMQ_succinct::LogTable256[0], 0);
    EXPECT_EQ(RMQ_succinct::LSBTable256[0], 0);
    for (unsigned x = 1; x < 256; ++x) {
        // Entry x is the index of x's highest set bit, so 5 gives 2; entry 0 is fixed at 0 above.
        EXPECT_EQ(RMQ_succinct::LogTable256[x], 31 - __builtin_clz(x)) << x;
        // Entry x is the index of the lowest set bit, so 12 gives 2.
        EXPECT_EQ(RMQ_succinct::LSBTable256[x], __builtin_ctz(x)) << x;
    }
    // Entry k keeps bits k..7 of a byte, so k = 3 gives 0xF8.
    for (unsigned k = 0; k < 8; ++k) EXPECT_EQ(RMQ_succinct::HighestBitsSet[k], (0xFF << k) & 0xFF);
    // This is INT_MIN, written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int.
    EXPECT_EQ(RMQ_succinct::minus_infinity, -2147483647 - 1);
}

TEST(RMQTables, BitHelpers) {
    // 113 elements, because the death test below shows 112 is refused.
    std::vector<int> a(113, 0);
    RMQ_succinct rmq(a.data(), 113);
    EXPECT_EQ(rmq.clearbits(0xFF, 3), 0xF8u);
    EXPECT_EQ(rmq.clearbits(0x07, 3), 0u);
    EXPECT_EQ(rmq.lsb(0x50), 4u);
    const unsigned logs[][2] = {{0, 0},        {1, 0},           {255, 7},         {256, 8},
                                {65535, 15},   {65536, 16},      {0xFFFFFF, 23},   {1u << 24, 24},
                                {0xFFFFFFFFu, 31}, {(1u << 20) + 5, 20}};
    // log2fast is floor(log2 x) for nonzero x and 0 for 0. The pairs straddle each byte boundary,
    // so 65535 gives 15 and 65536 gives 16.
    for (const auto& l : logs) EXPECT_EQ(rmq.log2fast(l[0]), l[1]) << l[0];
}

TEST(RMQDeathTest, ShortArraysAreRefused) {
    std::vector<int> a(112, 1);
    // exit(-1) reaches the parent as status 255.
    EXPECT_EXIT(RMQ_succinct(a.data(), 112), ::testing::ExitedWithCode(255),
                "^Array too small\\.\\.\\.exit\n$");
    // Zero elements fail the same way; here only the presence of the message is matched.
    EXPECT_EXIT(RMQ_succinct(a.data(), 0), ::testing::ExitedWithCode(255), "Array too small");
}

// Range minima by blocks of 1024 for long arrays.
class ReferenceMin {
public:
    // mins_[k] holds the minimum of block k, elements 1024k to 1024k + 1023; the last block may be
    // shorter.
    explicit ReferenceMin(const std::vector<int>& a) : a_(a) {
        for (size_t b = 0; b < a.size(); b += kBlock)
            mins_.push_back(*std::min_element(a.begin() + b, a.begin() + std::min(a.size(), b + kBlock)));
    }
    // Requires i <= j < size. It scans single elements up to the next block start, then whole
    // blocks, then the tail. For i = 1000, j = 5000 that is elements 1000..1023, blocks 1 to 3,
    // then 4096..5000.
    int operator()(unsigned i, unsigned j) const {
        int m = a_[i];
        while (i <= j && i % kBlock != 0) m = std::min(m, a_[i++]);
        for (; i + kBlock - 1 <= j; i += kBlock) m = std::min(m, mins_[i / kBlock]);
        for (; i <= j; ++i) m = std::min(m, a_[i]);
        return m;
    }

private:
    static const unsigned kBlock = 1024;
    // Only a reference, so the vector must outlive this object.
    const std::vector<int>& a_;
    std::vector<int> mins_;
};

// The result is fixed for a given seed, so a failing case replays exactly.
std::vector<int> random_array(unsigned n, int range, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> value(-range, range);
    std::vector<int> a(n);
    for (auto& v : a) v = value(gen);
    return a;
}

struct Small {
    unsigned n;
    int range;  // values in [-range, range]; small ranges give many ties
};

class RMQAllPairs : public ::testing::TestWithParam<Small> {};

TEST_P(RMQAllPairs, EveryQueryFindsAMinimum) {
    const auto a = random_array(GetParam().n, GetParam().range, GetParam().n);
    // The structure gets its own copy, so checking against a holds whatever it does with the array
    // it is handed.
    std::vector<int> copy = a;
    RMQ_succinct rmq(copy.data(), a.size());
    for (unsigned i = 0; i < a.size(); ++i) {
        int m = a[i];
        // m carries the running minimum of a[i..j] as j grows, so each pair is checked in constant
        // time.
        for (unsigned j = i; j < a.size(); ++j) {
            m = std::min(m, a[j]);
            const unsigned p = rmq.query(i, j);
            // Any position holding the minimum is accepted, since small value ranges make ties
            // frequent.
            ASSERT_TRUE(i <= p && p <= j && a[p] == m) << i << ".." << j << " gave " << p;
        }
    }
}

// 113: eight blocks, the last of one element; 1005: a last microblock of 5.
INSTANTIATE_TEST_SUITE_P(Arrays, RMQAllPairs,
                         ::testing::Values(Small{113, 1000}, Small{113, 2}, Small{1005, 1 << 30},
                                           Small{1005, 3}, Small{1300, 0}));

TEST(RMQ, MillionElementsRandomRangesOfEveryScale) {
    const unsigned n = 1000000;
    const auto a = random_array(n, 50000, 11);
    std::vector<int> copy = a;
    RMQ_succinct rmq(copy.data(), n);
    const ReferenceMin reference(a);
    std::mt19937 gen(12);
    for (unsigned span : {8u, 16u, 64u, 300u, 4096u, 70000u, n}) {
        // Lengths run up to span - 1. j is clamped at n - 1, so ranges starting near the end come
        // out shorter.
        std::uniform_int_distribution<unsigned> start(0, n - 1), length(0, span - 1);
        for (int q = 0; q < 4000; ++q) {
            const unsigned i = start(gen);
            const unsigned j = std::min(n - 1, i + length(gen));
            const unsigned p = rmq.query(i, j);
            ASSERT_TRUE(i <= p && p <= j && a[p] == reference(i, j)) << i << ".." << j;
        }
    }
}

TEST(RMQ, EqualValuesAlwaysGiveTheLeftEnd) {
    std::vector<int> a(700, 42);
    RMQ_succinct rmq(a.data(), a.size());
    for (unsigned i = 0; i < a.size(); ++i)
        for (unsigned j = i; j < a.size(); ++j) ASSERT_EQ(rmq.query(i, j), i) << i << ".." << j;
}

// Which of equal minima is returned depends on the order of examination.
TEST(RMQ, PinnedPositionsAmongEqualMinima) {
    // Every value is 10 except the six zeros and a[5..7]; the expected positions below hold only
    // for this layout.
    std::vector<int> a(1100, 10);
    for (unsigned p : {40u, 70u, 100u, 300u, 500u, 600u}) a[p] = 0;
    a[5] = 3, a[6] = 3, a[7] = 1;  // microblock 0 ends in its minimum
    RMQ_succinct rmq(a.data(), a.size());
    const struct {
        unsigned i, j, expected;
        const char* why;
    } cases[] = {
        {9, 9, 9, "a single position"},
        {0, 7, 7, "minimum at the right end of a microblock"},
        {4, 6, 5, "leftmost of equal values inside a microblock"},
        {3, 200, 40, "block table keeps its left span on a tie"},
        {3, 503, 500, "j's microblock wins over equal middle blocks"},
        {8, 1000, 40, "several superblocks in between"},
        {110, 1000, 300, "superblock table keeps its left candidate on a tie"},
    };
    for (const auto& c : cases) EXPECT_EQ(rmq.query(c.i, c.j), c.expected) << c.why;
}

// A short last microblock shares the masks of full microblocks shaped alike.
TEST(RMQ, ShortLastMicroblockSharesMasks) {
    // The first pass builds ascending ramps 0..7, the second descending ones 0, -1, ..., -7.
    // Positions 1000..1004 form the short last microblock and hold p % 8 = 0..4.
    for (int direction : {1, -1}) {
        const unsigned n = 1005;
        std::vector<int> a(n);
        for (unsigned p = 0; p < n; ++p) a[p] = direction * int(p % 8);
        RMQ_succinct rmq(a.data(), n);
        for (unsigned i = 1000; i < n; ++i)
            for (unsigned j = i; j < n; ++j) {
                const unsigned p = rmq.query(i, j);
                // Checks the value rather than the position, plus the bounds on the next line.
                EXPECT_EQ(a[p], *std::min_element(a.begin() + i, a.begin() + j + 1)) << i << ".." << j;
                EXPECT_TRUE(i <= p && p <= j);
            }
    }
}

}  // namespace
