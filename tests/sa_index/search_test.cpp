// count and locate: the range search's edge cases, the printed Count line,
// and agreement with a brute-force search.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/sa_index/text_index.h"

namespace {

struct RangeCase {
    std::string pattern;
    std::string line;  // what count prints
};

TEST(RangeSearch, CountLineGivesCountLeftAndRight) {
    // Suffixes of "banana" in order: a(5) ana(3) anana(1) banana(0) na(4) nana(2).
    const std::vector<RangeCase> cases = {
        {"", "\nCount: 6 de 0 hasta 5\n"},  // the empty pattern matches every suffix
        {"a", "\nCount: 3 de 0 hasta 2\n"},
        {"na", "\nCount: 2 de 4 hasta 5\n"},
        {"banana", "\nCount: 1 de 3 hasta 3\n"},
        // before every suffix: right is left - 1 taken modulo 2^64
        {"A", "\nCount: 0 de 0 hasta 18446744073709551615\n"},
        {"z", "\nCount: 0 de 6 hasta 5\n"},  // after every suffix
        {"nab", "\nCount: 0 de 5 hasta 4\n"},  // between "na" and "nana"
        // longer than the text's tail where it would match: "ana" at 3, "banana" at 0
        {"anan", "\nCount: 1 de 2 hasta 2\n"},
        {"bananas", "\nCount: 0 de 4 hasta 3\n"},
    };
    TextIndex index("banana");
    for (const auto& c : cases) {
        const CountResult result = count_of(index.handle(), c.pattern);
        EXPECT_EQ(result.printed, c.line) << c.pattern;
    }
}

TEST(RangeSearch, NoMatchLocatesNothing) {
    TextIndex index("banana");
    for (const std::string pattern : {"A", "z", "nab", "bananas"})
        EXPECT_TRUE(locate_of(index.handle(), pattern).empty()) << pattern;
}

TEST(RangeSearch, LocateGivesPositionsInSuffixOrder) {
    TextIndex index("banana");
    EXPECT_EQ(locate_of(index.handle(), "a"), (std::vector<unsigned long>{5, 3, 1}));
    EXPECT_EQ(locate_of(index.handle(), "").size(), 6u);
}

TEST(RangeSearch, BytesCompareUnsigned) {
    // 0x80 and above sort after ASCII; 0x00 sorts first.
    TextIndex index(std::string("a\x80z\x00", 4));
    EXPECT_EQ(locate_of(index.handle(), std::string(1, '\x00')),
              (std::vector<unsigned long>{3}));
    EXPECT_EQ(count_of(index.handle(), "\x80").printed, "\nCount: 1 de 3 hasta 3\n");
}

TEST(RangeSearch, EmptyTextMatchesNothing) {
    TextIndex index("");
    EXPECT_EQ(count_of(index.handle(), "").printed,
              "\nCount: 0 de 0 hasta 18446744073709551615\n");
    EXPECT_EQ(count_of(index.handle(), "a").numocc, 0u);
    EXPECT_TRUE(locate_of(index.handle(), "").empty());
    EXPECT_TRUE(locate_of(index.handle(), "a").empty());
}

// Every suffix that starts with pattern.
std::vector<unsigned long> brute_force(const std::string& text, const std::string& pattern) {
    std::vector<unsigned long> positions;
    for (std::size_t i = 0; i < text.size() && i + pattern.size() <= text.size(); ++i)
        if (text.compare(i, pattern.size(), pattern) == 0) positions.push_back(i);
    return positions;
}

// Patterns that occur (substrings, some running to the end), that run past
// the end, and random ones of every byte value.
std::vector<std::string> patterns_for(const std::string& text, std::mt19937& random) {
    std::vector<std::string> patterns = {"", text, text + '\0', std::string(1, '\xff'),
                                         std::string(1, '\0')};
    std::uniform_int_distribution<std::size_t> start(0, text.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t length : {1, 2, 3, 5, 8, 20, 64}) {
        for (int k = 0; k < 6; ++k) {
            patterns.push_back(text.substr(start(random), length));
            std::string tail = text.substr(text.size() - std::min(length, text.size()));
            patterns.push_back(tail + static_cast<char>(byte(random)));
            std::string noise;
            for (std::size_t i = 0; i < length; ++i) noise += static_cast<char>(byte(random));
            patterns.push_back(noise);
        }
    }
    return patterns;
}

void expect_matches_brute_force(const std::string& text, std::mt19937& random) {
    TextIndex index(text);
    for (const std::string& pattern : patterns_for(text, random)) {
        const std::vector<unsigned long> expected = brute_force(text, pattern);
        std::vector<unsigned long> located = locate_of(index.handle(), pattern);
        // locate keeps suffix order: each suffix is smaller than the next.
        for (std::size_t j = 1; j < located.size(); ++j)
            ASSERT_LT(text.compare(located[j - 1], std::string::npos, text, located[j]), 0);
        std::sort(located.begin(), located.end());
        ASSERT_EQ(located, expected) << "pattern of " << pattern.size() << " bytes";
        ASSERT_EQ(count_of(index.handle(), pattern).numocc, expected.size());
    }
}

TEST(RangeSearch, AgreesWithBruteForce) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string uniform;  // every byte value, few repeats
    for (int i = 0; i < 3000; ++i) uniform += static_cast<char>(byte(random));
    for (int b = 0; b < 256; ++b) uniform += static_cast<char>(b);

    std::string block;  // a block of all byte values repeated with small edits
    for (int b = 255; b >= 0; b -= 3) block += static_cast<char>(b);
    std::string repetitive;
    for (int k = 0; k < 30; ++k) {
        repetitive += block;
        repetitive[random() % repetitive.size()] = static_cast<char>(byte(random));
    }
    const std::vector<std::string> texts = {
        uniform, repetitive, std::string(1000, '\0'), std::string(777, '\xff'),
        std::string(300, 'a') + "b" + std::string(300, 'a'), "x"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::Message() << "text of " << text.size() << " bytes");
        expect_matches_brute_force(text, random);
    }
}

}  // namespace
