// ds_ssort against a plain sort of the suffixes.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/suffix_sort/ds_ssort.h"

namespace {

std::vector<unsigned long> sorted_suffixes(const std::string& text) {
    std::vector<unsigned long> sa(text.size());
    std::iota(sa.begin(), sa.end(), 0UL);
    // std::string compares its chars as unsigned char; a prefix sorts first.
    std::sort(sa.begin(), sa.end(), [&](unsigned long a, unsigned long b) {
        // Comparing the tails from a and from b gives the reference suffix order.
        return text.compare(a, std::string::npos, text, b) < 0;
    });
    return sa;
}

std::vector<unsigned long> ds_ssort_of(const std::string& text) {
    // The returned value sets how much padding the work buffer gets after the text, plus one byte.
    const int overshoot = init_ds_ssort(500, 2000);
    EXPECT_GE(overshoot, 0);
    std::vector<unsigned char> work(text.begin(), text.end());
    // The padding is filled with 0xAB rather than zero, so the comparison also runs with non-zero
    // bytes past the text.
    work.resize(text.size() + static_cast<std::size_t>(overshoot) + 1, 0xAB);
    // sa gets one slot beyond n, which pop_back drops, so only the n suffix positions are
    // compared.
    std::vector<unsigned long> sa(text.size() + 1, 0xDEAD);
    EXPECT_EQ(ds_ssort(work.data(), sa.data(), text.size()), 0);
    sa.pop_back();
    return sa;
}

TEST(DsSsort, SortsSuffixesAsUnsignedBytesWithPrefixesFirst) {
    std::mt19937 random(3);
    std::string every_byte;
    for (int i = 0; i < 2000; ++i) every_byte += static_cast<char>(random() & 0xff);
    // The cases are empty, one byte, a run of 0xff, high and low bytes with a NUL, 2000 random
    // bytes, and a long run of a broken by one 0xff.
    const std::vector<std::string> texts = {
        "", "a", "banana", std::string(500, '\xff'), std::string("\x80\x7f\x00\xff\x01", 5),
        every_byte, std::string(200, 'a') + "\xff" + std::string(200, 'a')};
    for (const std::string& text : texts)
        EXPECT_EQ(ds_ssort_of(text), sorted_suffixes(text)) << text.size() << " bytes";
}

}  // namespace
