// The merges over byte-code streams given directly.
#include <gtest/gtest.h>

#include <vector>

#include "il_vbyte_lzma/byte_code.h"
#include "il_vbyte_lzma/il_vbyte_lzma.h"
#include "tests/il_vbyte_lzma/collection.h"

namespace {

// Writes the ids as gaps with byte_code::put, which returns the position after the bytes it wrote:
// the first id is written as itself and each later one as id minus the previous id minus 1, so {0,
// 2, 4} becomes 0, 1, 1. The ids must be increasing for every gap to be non-negative. The buffer
// has room for kMaxBytes per id plus one, and is then cut to the bytes actually written.
std::vector<unsigned char> codes_of(const List& ids) {
    std::vector<unsigned char> codes(ids.size() * byte_code::kMaxBytes + 1);
    unsigned char* p = codes.data();
    unsigned int previous = 0;
    for (unsigned int id : ids) {
        p = byte_code::put(p, id + 1 - previous - 1);
        previous = id + 1;
    }
    codes.resize(p - codes.data());
    return codes;
}

// Each pair is two increasing id lists, and the expected result is their intersection. 4294967294
// is the largest id whose id + 1 still fits in 32 bits.
const struct {
    const char* what;
    List a, b;
} kPairs[] = {
    {"both empty", {}, {}},
    {"first empty", {}, {1, 2, 3}},
    {"second empty", {4, 9}, {}},
    {"disjoint", {0, 2, 4, 6}, {1, 3, 5, 7}},
    {"identical", {0, 1, 2, 300, 70000}, {0, 1, 2, 300, 70000}},
    {"interleaved", {0, 5, 6, 9, 20, 4294967294u}, {1, 5, 9, 10, 19, 20, 4294967294u}},
    {"last ids meet", {3, 8, 100}, {100}},
    {"first ids meet", {0}, {0, 1, 2}},
};

TEST(ByteCodeMerges, TwoStreamsGiveTheCommonIds) {
    for (const auto& c : kPairs) {
        const auto ca = codes_of(c.a), cb = codes_of(c.b);
        // n starts at 99, so a merge that never sets it fails the comparison.
        unsigned int n = 99, *result = nullptr;
        EXPECT_EQ(merge2uncBCS(0, c.a.size(), ca.data(), 1, c.b.size(), cb.data(), &n, &result), 0);
        EXPECT_EQ(List(result, result + n), intersection(c.a, c.b)) << c.what;
        Free(result);
    }
}

TEST(ByteCodeMerges, AnArrayIsFilteredInPlaceByAStream) {
    for (const auto& c : kPairs) {
        List array = c.a;
        const auto cb = codes_of(c.b);
        unsigned int n = 99;
        // The merge keeps the common ids at the front of array and returns their count in n.
        EXPECT_EQ(merge2_UINT_BCS(array.data(), array.size(), 1, c.b.size(), cb.data(), &n), 0);
        EXPECT_EQ(List(array.begin(), array.begin() + n), intersection(c.a, c.b)) << c.what;
    }
}

}  // namespace
