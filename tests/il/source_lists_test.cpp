#include <gtest/gtest.h>

#include <vector>

#include "il/source_lists.h"
#include "tests/support/capture_output.h"

namespace {

struct Read {
    int code;
    il_source_lists lists;
    CapturedOutput output;
};

Read read(std::vector<unsigned> words, int report) {
    Read r{};
    r.lists.numLists = 12345;  // sentinel: must stay untouched on error
    r.output = capture_output([&] {
        r.code = il_read_source_lists(words.data(), words.size(), report, &r.lists);
    });
    return r;
}

TEST(SourceLists, ReadsInternalValuesAndMaxPost) {
    Read r = read({3, 10, 2, 0, 4, 0, 3, 1, 2, 9}, 1);
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.lists.numLists, 3u);
    EXPECT_EQ(r.lists.lengths[0], 2u);
    EXPECT_EQ(r.lists.lengths[1], 0u);
    EXPECT_EQ(r.lists.lengths[2], 3u);
    EXPECT_EQ(r.lists.lists[0][0], 1u);
    EXPECT_EQ(r.lists.lists[0][1], 5u);
    EXPECT_EQ(r.lists.lists[2][2], 10u);
    EXPECT_EQ(r.lists.maxPost, 11u);
    EXPECT_EQ(r.output.out, "\n **** maxpostSource = 11, maxpostComputed = 10");
    il_free_source_lists(&r.lists);
}

TEST(SourceLists, LargestIdAboveTheDeclaredMaxRaisesMaxPost) {
    Read r = read({1, 3, 2, 4, 20}, 0);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.lists.maxPost, 21u);
    EXPECT_EQ(r.output.out, "\n **** maxpostSource = 21, maxpostComputed = 21");
    il_free_source_lists(&r.lists);
}

TEST(SourceLists, NoListsIsWellFormed) {
    Read r = read({0, 0}, 1);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.lists.numLists, 0u);
    EXPECT_EQ(r.lists.maxPost, 1u);
    il_free_source_lists(&r.lists);
}

TEST(SourceLists, OneWordIsRejectedWithCode1AndNoOutput) {
    Read r = read({5}, 1);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.lists.numLists, 12345u);
    EXPECT_EQ(r.output.out, "");
    EXPECT_EQ(r.output.err, "");
}

TEST(SourceLists, LengthsThatDoNotAddUpGiveCode31) {
    const std::vector<std::vector<unsigned>> arrays = {
        {2, 5, 1, 3},             // second list missing
        {1, 5, 3, 1, 2},          // list longer than the array
        {1, 5, 1, 2, 7},          // a word left over
        {0xffffffffu, 5, 0, 0},   // absurd list count
        {1, 5, 0xffffffffu, 1},   // absurd length
    };
    for (const auto& words : arrays) {
        Read reported = read(words, 1);
        EXPECT_EQ(reported.code, 31);
        EXPECT_EQ(reported.lists.numLists, 12345u);
        EXPECT_EQ(reported.output.err, "\n error in parseAllposting.lists() \n");
        Read silent = read(words, 0);
        EXPECT_EQ(silent.code, 31);
        EXPECT_EQ(silent.output.err, "");
    }
}

// Lists the coders cannot take are refused before anything is allocated,
// with a line naming the list, whatever the report flag.
TEST(SourceLists, ListsNotStrictlyIncreasingGiveCode30) {
    const std::vector<std::vector<unsigned>> arrays = {
        {1, 10, 3, 4, 4, 9},           // a duplicated id
        {2, 10, 1, 3, 2, 7, 5},        // out of order in the second list
        {1, 10, 2, 4, 0xffffffffu},    // the id whose internal value wraps to 0
        {2, 10, 3, 1, 2, 1, 5},        // first list shorter than its length: the
                                       // next length is read as an id
        {1, 0xffffffffu, 2, 9, 8, 7},  // out of order and an incomplete array
    };
    for (const auto& words : arrays) {
        Read r = read(words, 0);
        EXPECT_EQ(r.code, 30);
        EXPECT_EQ(r.lists.numLists, 12345u);
        EXPECT_NE(r.output.err.find("is out of order or out of range"), std::string::npos);
    }
}

}  // namespace
