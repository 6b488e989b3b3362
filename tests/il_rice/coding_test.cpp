// The code written for a list: parameter, bits, and decoding back.
#include <gtest/gtest.h>

#include "il_rice/il_rice.h"
#include "tests/il_rice/rice_test_support.h"

namespace {

struct ListCase {
    const char* what;
    std::vector<unsigned> ids;
    unsigned b;
    const char* bits;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }

class ListCoding : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListCoding, WritesTheExpectedBitsAndDecodesThemBack) {
    const ListCase& c = GetParam();
    Index index = build_quietly({c.ids}, 20);
    save_quietly(index.get(), "one_list");
    RiceFile file = parse_rice_file(read_bytes("one_list.il.rice"));
    ASSERT_EQ(file.nlists, 1u);
    EXPECT_EQ(file.b_golomb[0], c.b);
    EXPECT_EQ(file.gcsBits, std::string(c.bits).size());
    EXPECT_EQ(gcs_bits(file, 0, file.gcsBits), c.bits);
    EXPECT_EQ(extract(index.get(), 0), c.ids);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ListCoding,
    ::testing::Values(
        // gaps 1,1,1,3,1,4: run of 3 (0, 2), gap 3 (2), run of 1 (0, 0), gap 4 (3)
        ListCase{"worked example", {0, 1, 2, 5, 6, 10}, 1, "000100100000110"},
        ListCase{"id 0 alone is the run pair 0, 0", {0}, 0, "00"},
        ListCase{"one id d >= 1 is the code of d", {5}, 2, "1010"},
        // first gap 4 (code 3), then a run of 3 (0 and 2)
        ListCase{"consecutive ids from k >= 1", {3, 4, 5, 6}, 1, "11000010"},
        // numbers 1, 1, 2: mean 1, so every code is unary
        ListCase{"mean of 1 gives parameter 0", {0, 2}, 0, "0010"},
        ListCase{"empty list has no codes", {}, 0, ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ParameterRule, FloorLog2OfTheFlooredMean) {
    struct Case {
        std::vector<unsigned> numbers;
        unsigned b;
    } cases[] = {
        {{1}, 0},
        {{1, 2}, 0},
        {{2, 3}, 1},
        {{4}, 2},
        {{7}, 2},
        {{8}, 3},
        {{1, 1, 2}, 0},
        // the sum is taken in 64 bits: no wrap for large numbers
        {{0xFFFFFFFFu, 0xFFFFFFFFu}, 31},
    };
    for (auto& c : cases)
        EXPECT_EQ(computeGolombRiceParameter_forList(c.numbers.data(),
                                                     static_cast<unsigned>(c.numbers.size())),
                  c.b)
            << c.numbers[0];
}

TEST(ParameterRule, Www2009Rule) {
    EXPECT_EQ(getWWW2009GolombRiceParameter_forList(100, 9), 3u);          // c = 91 / 10 = 9
    EXPECT_EQ(getWWW2009GolombRiceParameter_forList(10, 4), 0u);           // c = 1
    EXPECT_EQ(getWWW2009GolombRiceParameter_forList(10, 10), 0u);          // c = 0
    EXPECT_EQ(getWWW2009GolombRiceParameter_forList(5, 10), 28u);          // 32-bit wrap of 5 - 10
    EXPECT_EQ(getWWW2009GolombRiceParameter_forList(5, 0xFFFFFFFFu), 0u);  // no division by 0
}

// Unary parts far longer than a 64-bit window, and a gap near 2^32.
TEST(ListCodingLongCodes, DecodeLikeTheReferenceCoder) {
    std::vector<unsigned> alternate;
    for (unsigned id = 0; id <= 2000; id += 2) alternate.push_back(id);
    alternate.push_back(2000 + 100000);
    // A run of 200 among gaps of 2: parameter 1, so the run's length code
    // has a unary part of 99 bits.
    std::vector<unsigned> long_run;
    for (unsigned id = 0; id < 200; ++id) long_run.push_back(id);
    for (unsigned id = 201; id < 800; id += 2) long_run.push_back(id);
    const Lists lists = {alternate, long_run, {7, 0xFFFFFFF0u}, {0, 1, 2, 3, 0xFFFFFFFEu}};
    Index index = build_quietly(lists, 0);
    save_quietly(index.get(), "long_codes");
    RiceFile file = parse_rice_file(read_bytes("long_codes.il.rice"));
    for (unsigned i = 0; i < lists.size(); ++i) {
        const unsigned b = reference_parameter(lists[i]);
        EXPECT_EQ(file.b_golomb[i], b);
        const std::string expected = reference_list_bits(lists[i], b);
        EXPECT_EQ(gcs_bits(file, file.occs[i], expected.size()), expected) << "list " << i;
        EXPECT_EQ(extract(index.get(), i), lists[i]) << "list " << i;
    }
}

}  // namespace
