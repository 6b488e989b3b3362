/*
 * Checks DeltaCodes, which stores a sequence of positive piece lengths as a stream of delta codes.
 * Every sampling-th position keeps a bit pointer into the stream and a running sum. select(i)
 * gives the end of piece i (the prefix sum minus 1), and rank, rank_select and access answer which
 * pieces end at or before a position. OpenDeltaCodes is a subclass that exposes the stored code
 * words, sums and packed pointers so exact layouts can be compared. The tests cover a worked
 * four-value case, every sampling, empty input, the largest 32-bit value at every word offset,
 * refused inputs and random sequences checked against prefix sums.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "succinct/deltacodes.h"
#include "tests/support/capture_output.h"

namespace {

const unsigned kNone = 0xFFFFFFFFu;

// Opens the stored arrays to the tests.
struct OpenDeltaCodes : DeltaCodes {
    using DeltaCodes::DeltaCodes;
    unsigned code_word(unsigned i) const { return codes[i]; }
    unsigned sum(unsigned j) const { return sampled_sum[j]; }
    // Field j of the packed pointers, read bit by bit, least significant first.
    unsigned pointer(unsigned j) const {
        unsigned v = 0;
        for (unsigned b = 0; b < sampled_pointer_bits; ++b) {
            // The product is taken in 64 bits so that j * sampled_pointer_bits cannot wrap for
            // large j.
            const unsigned long long p = 1ull * j * sampled_pointer_bits + b;
            v |= ((sampled_pointer[p / 32] >> (p % 32)) & 1u) << b;
        }
        return v;
    }
};

// Built with the progress lines kept off the test log.
std::unique_ptr<OpenDeltaCodes> quiet(std::vector<unsigned> values, unsigned sampling) {
    std::unique_ptr<OpenDeltaCodes> dc;
    // The constructor's progress lines are captured and dropped. values is held by the caller's
    // frame for the whole construction.
    capture_output([&] { dc.reset(new OpenDeltaCodes(values.data(), values.size(), sampling)); });
    return dc;
}

TEST(DeltaCodes, FourValuesGiveTheDocumentedStreamPointersAndLines) {
    std::vector<unsigned> values = {1, 2, 3, 4};
    std::unique_ptr<OpenDeltaCodes> dc;
    const CapturedOutput text =
        capture_output([&] { dc.reset(new OpenDeltaCodes(values.data(), 4, 1)); });
    // The exact progress text for this input: the stream ends at bit 14, and 4 bits are enough for
    // each pointer.
    EXPECT_EQ(text.out,
              "DELTACODES::DELTACODES->SAMPLING set to 1*************\n"
              "#####DC->maxptr =14\n"
              "##### bits per elem in dc->sampled_pointer[] = 4\n");
    EXPECT_EQ(text.err, "Pos: 14 total_size: 14\n");

    // 1 0100 0101 01100, first bit on top of word 0.
    EXPECT_EQ(dc->code_word(0), 0b10100010101100u << 18);
    EXPECT_EQ(dc->code_word(1), 0u);
    EXPECT_EQ(dc->get_total_size_bits(), 14u);
    EXPECT_EQ(dc->get_sampled_pointer_bits(), 4u);
    EXPECT_EQ(dc->get_sampled_pointer_nints(), 1u);  // 5 fields of 4 bits
    // With sampling 1, each code's start bit is stored, plus the end of the stream at 14. The sums
    // are the running totals 0, 1, 3, 6 and 10.
    const unsigned pointers[] = {0, 1, 5, 9, 14};
    const unsigned sums[] = {0, 1, 3, 6, 10};
    for (unsigned j = 0; j < 5; ++j) {
        EXPECT_EQ(dc->pointer(j), pointers[j]) << j;
        EXPECT_EQ(dc->sum(j), sums[j]) << j;
    }
    EXPECT_EQ(dc->size(), 4u * (1 + 2 + 5));
}

TEST(DeltaCodes, ThreePiecesAnswerAlikeForEverySampling) {
    for (unsigned sampling : {1u, 2u, 3u, 4u, 64u}) {
        SCOPED_TRACE(sampling);
        // Piece lengths 3, 1 and 2 have prefix sums 3, 4 and 6, so the pieces end at 2, 3 and 5.
        // Sampling 64 is larger than the whole sequence.
        auto dc = quiet({3, 1, 2}, sampling);  // pieces end at 2, 3 and 5
        EXPECT_EQ(dc->select(0), kNone);
        EXPECT_EQ(dc->select(1), 2u);
        EXPECT_EQ(dc->select(2), 3u);
        EXPECT_EQ(dc->select(3), 5u);
        const struct {
            unsigned a, rank, last;
        } queries[] = {{0, 0, kNone}, {1, 0, kNone}, {2, 1, 2}, {3, 2, 3}, {4, 2, 3}, {5, 3, 5}};
        for (const auto& q : queries) {
            // last is seeded with 12345, so each expected value, kNone included, must be written
            // by rank_select.
            unsigned last = 12345;
            EXPECT_EQ(dc->rank_select(q.a, &last), q.rank) << q.a;
            EXPECT_EQ(last, q.last) << q.a;
            EXPECT_EQ(dc->rank(q.a), q.rank) << q.a;
            EXPECT_EQ(dc->access(q.a), q.last == q.a) << q.a;
        }
    }
}

TEST(DeltaCodes, LastSampleOfAWholeNumberOfIntervalsIsTheEnd) {
    // Six values with sampling 3 make two full intervals. The last sample points at the end of the
    // stream and holds the total 26, and an extra zero entry follows it. select(6) is therefore 26
    // - 1.
    auto dc = quiet({5, 1, 9, 2, 2, 7}, 3);
    EXPECT_EQ(dc->pointer(2), dc->get_total_size_bits());
    EXPECT_EQ(dc->sum(2), 26u);
    EXPECT_EQ(dc->sum(3), 0u);  // the spare entry
    EXPECT_EQ(dc->select(6), 25u);
    unsigned last;
    EXPECT_EQ(dc->rank_select(25, &last), 6u);
    EXPECT_EQ(last, 25u);
}

TEST(DeltaCodes, EmptySequence) {
    // No values means no code bits and no pointer bits, yet size still counts two words.
    auto dc = quiet({}, 4);
    EXPECT_EQ(dc->get_n(), 0u);
    EXPECT_EQ(dc->get_total_size_bits(), 0u);
    EXPECT_EQ(dc->get_sampled_pointer_bits(), 0u);
    EXPECT_EQ(dc->get_sampled_pointer_nints(), 0u);
    EXPECT_EQ(dc->size(), 4u * (0 + 1 + 1));
    EXPECT_EQ(dc->select(0), kNone);
}

TEST(DeltaCodes, LargestValueCodesIn42BitsAtEveryWordOffset) {
    // An empty object serves only for its encoding and decoding routines. The offsets include the
    // word edges 31, 32 and 63; 63 + 42 = 105 bits still fits the four stream words.
    auto dc = quiet({}, 1);
    for (unsigned offset : {0u, 1u, 5u, 22u, 31u, 32u, 63u}) {
        std::vector<unsigned> stream(4);
        unsigned p = offset;
        EXPECT_EQ(dc->encodeDelta(0xFFFFFFFFu, stream.data(), &p), 32u);
        EXPECT_EQ(p, offset + 42);
        p = offset;
        EXPECT_EQ(dc->decodeDelta(stream.data(), &p), 0xFFFFFFFFu) << offset;
        EXPECT_EQ(p, offset + 42);
    }
    // Prefix sums are 3, 0xFFFFFFF3 and 0xFFFFFFF4, so the ends 0xFFFFFFF2 and 0xFFFFFFF3 sit near
    // the top of the range. rank(0xFFFFFFF1) is 1 because the second piece has not ended yet.
    auto big = quiet({3, 0xFFFFFFF0u, 1}, 2);
    EXPECT_EQ(big->get_total_size_bits(), 4u + 42 + 1);
    EXPECT_EQ(big->select(2), 0xFFFFFFF2u);
    EXPECT_EQ(big->select(3), 0xFFFFFFF3u);
    EXPECT_EQ(big->rank(0xFFFFFFF1u), 1u);
}

TEST(DeltaCodes, RefusesInputsWithoutCodes) {
    std::vector<unsigned> values = {4, 0, 2};
    // Output is captured so that the refused constructions print nothing to the log.
    capture_output([&] {
        // A zero length is refused, and so is sampling 0, both with invalid_argument. Two values
        // of 2^31 sum to 2^32, which does not fit, and give length_error.
        EXPECT_THROW(DeltaCodes(values.data(), 3, 2), std::invalid_argument);
        EXPECT_THROW(DeltaCodes(values.data(), 1, 0), std::invalid_argument);
        std::vector<unsigned> too_long = {0x80000000u, 0x80000000u};
        EXPECT_THROW(DeltaCodes(too_long.data(), 2, 1), std::length_error);
    });
}

// Random piece lengths, mostly short with some long ones, against prefix sums.
TEST(DeltaCodes, RandomSequencesAgainstPrefixSums) {
    std::mt19937 gen(7);
    // Geometric draws plus 1 keep every length at least 1. About one draw in twenty is a long
    // piece of up to 5000.
    std::geometric_distribution<unsigned> short_len(0.3);
    std::uniform_int_distribution<unsigned> long_len(1, 5000);
    for (unsigned n : {1u, 63u, 64u, 1000u, 2049u}) {
        std::vector<unsigned> values(n);
        for (auto& v : values) v = gen() % 20 == 0 ? long_len(gen) : short_len(gen) + 1;
        // S[k] is the sum of the first k values. Because S[0] - 1 wraps to 0xFFFFFFFF, select(0)
        // == kNone is checked by the same formula.
        std::vector<unsigned> S(n + 1, 0);
        for (unsigned k = 0; k < n; ++k) S[k + 1] = S[k] + values[k];

        for (unsigned sampling : {1u, 3u, 16u, 32u, 64u}) {
            SCOPED_TRACE(::testing::Message() << "n " << n << " sampling " << sampling);
            auto dc = quiet(values, sampling);
            for (unsigned i = 0; i <= n; ++i) ASSERT_EQ(dc->select(i), S[i] - 1) << i;
            unsigned r = 0;
            for (unsigned a = 0; a < S[n]; ++a) {
                // r moves on exactly when a reaches the end of piece r + 1, so r counts the pieces
                // ending at or before a.
                if (S[r + 1] - 1 == a) ++r;
                unsigned last;
                ASSERT_EQ(dc->rank_select(a, &last), r) << a;
                ASSERT_EQ(last, S[r] - 1) << a;
            }
            unsigned last;
            // Past the total, every piece has ended: rank_select gives n, and last is the final
            // end S[n] - 1.
            EXPECT_EQ(dc->rank_select(S[n] + 10, &last), n);
            EXPECT_EQ(last, S[n] - 1);
        }
    }
}

}  // namespace
