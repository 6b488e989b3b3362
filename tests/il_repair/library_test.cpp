// The il interface of the Re-Pair library over an index loaded with
// load_il: id shifting, codes, search options, static texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "il/parameters.h"
#include "il_repair/ilistimp.h"
#include "tests/il_repair/collections.h"
#include "tests/support/capture_output.h"

namespace repair_test {
namespace {

// Five lists with 0-based ids: lengths 4, 10, 2, 0 and 12, so 28 ids in all; list 3 is empty, and
// the longest, list 4, has 12 ids. The results checked below follow from these lists: lists 0 and
// 1 share {3, 5, 9}, lists 0, 1 and 4 also share {3, 5, 9}, and lists 0 and 2 share {5, 9}.
const Lists kLists = {{0, 3, 5, 9}, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {5, 9}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};

// The files are written once for the suite, but each test loads its own handle in SetUp and frees
// it in TearDown. Search options installed in one test therefore never reach another.
class Library : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WriterOptions options;
        options.threshold = 9;  // lists 1 and 4 (0-based) are bitmaps
        writeIndex("library", kLists, options);
    }
    void SetUp() override {
        // Capturing the output keeps the loading traces out of the test log; the load itself must
        // answer 0.
        capture_output([&] { ASSERT_EQ(load_il(const_cast<char*>("library"), &index_), 0); });
    }
    void TearDown() override { EXPECT_EQ(free_il(index_), 0); }

    // setDefaultSearchOptions_il prints a trace line to stderr; capturing it keeps that line out
    // of the log.
    void options(const char* text) {
        capture_output([&] { setDefaultSearchOptions_il(index_, const_cast<char*>(text)); });
    }

    void* index_ = nullptr;
};

TEST_F(Library, ListsAreZeroBased) {
    unsigned int len = 0;
    // With 0-based ids, id 0 is the first list, {0, 3, 5, 9}, so its length is 4.
    EXPECT_EQ(lenlist(index_, 0, &len), 0);
    EXPECT_EQ(len, 4u);
    for (unsigned int id = 0; id < kLists.size(); ++id) {
        unsigned int* list = nullptr;
        ASSERT_EQ(extractList_il(index_, id, &list, &len), 0);
        EXPECT_EQ(asVector(list, len), kLists[id]);
        // extractList_il hands back a block that the caller releases with std::free.
        std::free(list);
    }
    unsigned int longest = 0;
    // The longest list is list 4, with 12 ids.
    EXPECT_EQ(maxSizePosting_il(index_, &longest), 0);
    EXPECT_EQ(longest, 12u);
}

TEST_F(Library, ListIdsOutOfRangeAreRefused) {
    options("int2 skip intn skip");
    unsigned int len = 77, n = 77;
    unsigned int* list = nullptr;
    // Id 5 equals the number of lists, so it is the first id out of range. The next line checks
    // that the outputs keep their sentinels, len 77 and list null.
    EXPECT_EQ(lenlist(index_, 5, &len), IL_ERR_LIST_ID_RANGE);
    EXPECT_EQ(extractList_il(index_, 5, &list, &len), IL_ERR_LIST_ID_RANGE);
    // A bad second id is refused even though the first id is valid.
    EXPECT_EQ(intersect_2_il(index_, 0, 0xFFFFFFFFu, &n, &list), IL_ERR_LIST_ID_RANGE);
    unsigned int ids[] = {0, 2, 5};
    // One bad id among valid ones is enough for the whole query to be refused.
    EXPECT_EQ(intersect_N_il(index_, ids, 3, &n, &list), IL_ERR_LIST_ID_RANGE);
    EXPECT_EQ(len, 77u);
    EXPECT_EQ(list, nullptr);
    EXPECT_STREQ(error_il(IL_ERR_LIST_ID_RANGE), "List id out of range");
}

TEST_F(Library, NListCountsAreBounded) {
    options("intn skip");
    unsigned int n = 0;
    unsigned int* result = nullptr;
    std::vector<unsigned int> ids(IL_REPAIR_MAX_INTERSECT_LISTS + 1, 0);
    // One id more than IL_REPAIR_MAX_INTERSECT_LISTS is refused with its own code. A count of zero
    // gives 31 and leaves result null.
    EXPECT_EQ(intersect_N_il(index_, ids.data(), IL_REPAIR_MAX_INTERSECT_LISTS + 1, &n, &result),
              IL_ERR_TOO_MANY_LISTS);
    EXPECT_EQ(intersect_N_il(index_, ids.data(), 0, &n, &result), 31);
    EXPECT_EQ(result, nullptr);

    // The full buffer is accepted and the caller's ids stay as they were.
    for (unsigned int i = 0; i < IL_REPAIR_MAX_INTERSECT_LISTS; ++i) ids[i] = i % 3 == 0 ? 0 : 2;
    const std::vector<unsigned int> before = ids;
    ASSERT_EQ(intersect_N_il(index_, ids.data(), IL_REPAIR_MAX_INTERSECT_LISTS, &n, &result), 0);
    EXPECT_EQ(asVector(result, n), (std::vector<unsigned int>{5, 9}));
    // intersect_N_il must not reorder or rewrite the caller's id array.
    EXPECT_EQ(ids, before);
    std::free(result);
}

TEST_F(Library, SearchOptionsInstallAndEmptyTheSlots) {
    unsigned int n = 0;
    unsigned int* result = nullptr;
    // On a fresh handle no method is installed: a pair query answers 40 and an N-list query
    // answers 41.
    EXPECT_EQ(intersect_2_il(index_, 0, 1, &n, &result), 40);
    unsigned int ids[] = {0, 1, 4};
    EXPECT_EQ(intersect_N_il(index_, ids, 3, &n, &result), 41);

    options("int2 skip intn skip");
    ASSERT_EQ(intersect_2_il(index_, 0, 1, &n, &result), 0);
    EXPECT_EQ(asVector(result, n), (std::vector<unsigned int>{3, 5, 9}));
    std::free(result);
    ASSERT_EQ(intersect_N_il(index_, ids, 3, &n, &result), 0);
    EXPECT_EQ(asVector(result, n), (std::vector<unsigned int>{3, 5, 9}));
    std::free(result);

    // Each call to options empties both slots first. This text installs no method the index uses,
    // so the skip methods set above are gone and both codes return.
    options("int2 merge");
    EXPECT_EQ(intersect_2_il(index_, 0, 1, &n, &result), 40);
    EXPECT_EQ(intersect_N_il(index_, ids, 3, &n, &result), 41);

    options("int2=svs");
    // With svs in the pair slot, the order of the two ids does not change the answer: lists 2 and
    // 0 share {5, 9}.
    ASSERT_EQ(intersect_2_il(index_, 2, 0, &n, &result), 0);
    EXPECT_EQ(asVector(result, n), (std::vector<unsigned int>{5, 9}));
    std::free(result);
    // An empty intersection: code 0, no block.
    ASSERT_EQ(intersect_2_il(index_, 3, 0, &n, &result), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(result, nullptr);

    // A null text is printed as "(null)" in the trace. It still empties the slots, so the pair
    // query answers 40 again.
    const CapturedOutput trace = capture_output([&] { setDefaultSearchOptions_il(index_, nullptr); });
    EXPECT_EQ(trace.err, "\n ** Call to setDefaultSearchOptions_il: \"(null)\"\n");
    EXPECT_EQ(intersect_2_il(index_, 0, 1, &n, &result), 40);
}

TEST_F(Library, SizesAndFixedAnswers) {
    il_ulong bytes = 0;
    const CapturedOutput size = capture_output([&] { EXPECT_EQ(size_il(index_, &bytes), 0); });
    EXPECT_GT(bytes, 0u);
    EXPECT_NE(size.err.find("\n ptrs_size ="), std::string::npos);
    const CapturedOutput raw = capture_output([&] { EXPECT_EQ(size_il_uncompressed(index_, &bytes), 0); });
    // The uncompressed size is 4 bytes per id plus 4 bytes per list: 28 ids and 5 lists give 112 +
    // 20 = 132. That is the figure printed on stdout.
    EXPECT_EQ(bytes, 4u * 28 + 4u * 5);
    EXPECT_EQ(raw.out, "\n ################ UNCOMPRESSED = 132\n");

    unsigned int buffer[16];
    unsigned int len = 5;
    // This index answers 99 to the buffer-filling extraction and leaves len at its sentinel 5.
    EXPECT_EQ(extractListNoMalloc_il(index_, 0, buffer, &len), 99);
    EXPECT_EQ(len, 5u);
    // Both calls answer 0; the test checks only the code.
    EXPECT_EQ(buildBell_il(index_, "never_written.m"), 0);
    EXPECT_EQ(save_il(index_, const_cast<char*>("ignored")), 0);
    EXPECT_STREQ(showParameters_il(),
                 "\"lenBitmapDiv=1; maxMemRepair= 500000000 (bytes); replacesPerIter = 1000; "
                 "repairBreak=59.000 %\"");
}

TEST(LibraryTokenizer, SplitsLikeTheSharedOne) {
    int n = 0;
    char** tokens = nullptr;
    // Runs of delimiters produce no empty tokens, so "  filename = x ;; " splits into exactly two
    // tokens.
    parse_parameters_il("  filename = x ;; ", IL_PARAMETER_DELIMITERS, &n, &tokens);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(tokens[0], "filename");
    EXPECT_STREQ(tokens[1], "x");
    free_parameters_il(n, tokens);
}

}  // namespace
}  // namespace repair_test
