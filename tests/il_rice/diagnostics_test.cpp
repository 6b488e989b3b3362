// The Golomb diagnostics: their printed texts, and inputs they refuse.
#include <gtest/gtest.h>

#include "il_rice/il_rice.h"
#include "tests/il_rice/rice_test_support.h"

namespace {

// Only stdout is returned; stderr is captured and dropped.
std::string out_of(const std::function<void()>& body) { return capture_output(body).out; }

TEST(Diagnostics, CheckWorks2PrintsTheCodesAndSucceeds) {
    // Values first..end-1 are coded, here 1..4. With b = 0, each value v is v - 1 ones and then a
    // zero, giving "0", "10", "110" and "1110", 10 bits in all.
    EXPECT_EQ(out_of([] { check_GOLOMB_works2(1, 5, 0); }),
              "\n checking golomb compression: b= 0 [INTS= 1..4]"
              "\n codigo generado:: [10 bits ==>0101101110]"
              "\n Golomb encode/decode worked fine!\n");
    // An empty range codes nothing, yet still reports success.
    EXPECT_EQ(out_of([] { check_GOLOMB_works2(3, 3, 2); }),
              "\n checking golomb compression: b= 2 [INTS= 3..2]"
              "\n codigo generado:: [0 bits ==>]"
              "\n Golomb encode/decode worked fine!\n");
}

TEST(Diagnostics, CheckWorks2RoundTripsLongUnaryPartsAndLargeValues) {
    struct Case {
        unsigned first, end, b;
    } cases[] = {
        {1, 120, 0},  // unary parts up to 118 bits long
        {4000000000u, 4000000100u, 31},
        {1000, 1100, 5},
    };
    for (const Case& c : cases) {
        const std::string out = out_of([c] { check_GOLOMB_works2(c.first, c.end, c.b); });
        EXPECT_NE(out.find("\n Golomb encode/decode worked fine!\n"), std::string::npos)
            << c.first << " b = " << c.b;
    }
}

TEST(Diagnostics, ShowPrintsEachValuesCode) {
    // With b = 4, 17 is coded as 16: its low 4 bits "0000", then 16 >> 4 = 1 one, then a zero,
    // which is "000010". Decoding also ends at bit position 6.
    EXPECT_EQ(out_of([] { check_GOLOMB_works_show(17, 18); }),
              "\n num      1 is encoded with 5 bits "
              "\n pos =      6, num=    17, golomb=      4 .. codigo:: [6 bits ==>000010]"
              ", pos after decoding = 6");
    // No value to show: the header line alone.
    for (auto range : {std::pair<unsigned, unsigned>{9, 3}, {4, 4}}) {
        // Ranges with first at or beyond end show only the header line.
        EXPECT_EQ(out_of([range] { check_GOLOMB_works_show(range.first, range.second); }),
                  "\n num      1 is encoded with 5 bits ")
            << range.first << ".." << range.second;
    }
}

TEST(Diagnostics, OptimalPrintsTheParameterOfTheMean) {
    // The mean of 1..8 is 36 / 8, floored to 4, and floor(log2 4) = 2, so the parameter is 2.
    const std::string out = out_of([] { show_Optimal_GOLOMB_works(1, 9); });
    EXPECT_EQ(out.rfind("\n ** optimal parameter is 2 **"
                        "\n checking golomb compression: b= 2 [INTS= 1..8]",
                        0),
              0u);
    EXPECT_NE(out.find("\n Golomb encode/decode worked fine!\n"), std::string::npos);
}

TEST(Diagnostics, InputsWithoutRoomOrCodesAreRefusedWithALine) {
    const std::function<void()> refused[] = {
        [] { check_GOLOMB_works2(0, 5, 1); },  // 0 has no code
        [] { check_GOLOMB_works2(9, 3, 1); },  // first beyond end
        [] { check_GOLOMB_works2(1, 5, 32); },  // no such parameter
        [] { check_GOLOMB_works2(1, 3000, 0); },  // unary codes overflow 64 bits per value
        [] { check_GOLOMB_works_show(0, 3); },
        [] { show_Optimal_GOLOMB_works(5, 5); },  // no values to average
        [] { show_Optimal_GOLOMB_works(6, 5); },
    };
    // Each refused call prints a line ending in "nothing checked" and never the success text.
    for (const auto& call : refused) {
        const std::string out = out_of(call);
        EXPECT_NE(out.find("nothing checked\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("worked fine"), std::string::npos) << out;
    }
}

TEST(Diagnostics, PrintBitsShowsARangeOfTheArray) {
    unsigned buffer[2] = {0x80000001u, 0x3u};
    int printed = 0;
    // Bits 31..33 span two words: bit 31 of the first word and bits 0 and 1 of the second word are
    // all set, so "111" is printed. The function returns 1.
    EXPECT_EQ(out_of([&] { printed = print_bits(buffer, 31, 3, "x"); }), "x[3 bits ==>111]");
    EXPECT_EQ(printed, 1);
}

}  // namespace
