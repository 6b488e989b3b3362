// build_il's messages, parameters and rejected sources; the fixed texts;
// sizes; the bell plot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "il_rice/il_rice.h"
#include "tests/il_rice/rice_test_support.h"

namespace {

// A single list with ids 0..10; its gaps 1, 1, 1, 3, 1, 4 are the worked example traced in the
// coding tests. Internal values are id + 1, so the largest is 11.
const Lists kWorkedExample = {{0, 1, 2, 5, 6, 10}};

// The texts must match exactly, stdout and stderr apart. The 6 gaps take 15 bits of code, stored
// in one 4-byte word.
TEST(Build, PrintsItsProgressWithTheFixedTexts) {
    CapturedOutput o;
    Index index = build_quietly(kWorkedExample, 10, nullptr, &o);
    EXPECT_EQ(o.out,
              "\n CALL TO BUILD_IL !!\n"
              "\n parameters of method:  none for building, filename = unnamed\n"
              "\n **** maxpostSource = 11, maxpostComputed = 11"
              "numOflists = 1, maxPost = 11 \n");
    EXPECT_EQ(o.err,
              "\n paso 1 "
              "\n paso 2 "
              "stimated mem-usage of uncompressed posting-lists = 36 bytes\n"
              "\n Number of gaps to store is = 6"
              "\n Size of gcs Vector should be  15 bits (4 bytes)"
              "\n *** BCSSIZE = 15, GCSSIZE= 1 **\n\n"
              "\n Gaps were encoded with bc ==> 15 bits (4 bytes)"
              "\n ! CHECKING that the decoded lists are identical to the original ones. "
              "\n ! Decoding the list of occurrences worked fine (the same as previous values) "
              "\n ! CHECKING that the decoded lists are identical to the original ones "
              "(extract_no_malloc). "
              "\n ! Decoding the list of occurrences worked fine (the same as previous values) "
              "\n The index has already been built!!\n");
}

// Only the token after "filename" is shown, wherever it stands. When nothing follows the key, or
// no key appears, the text "unnamed" is shown. The test checks only the printed name.
TEST(Build, FilenameParameterIsOnlyPrinted) {
    struct Case {
        const char* params;
        const char* shown;
    } cases[] = {
        {"filename=docs", "docs"},
        {"  filename = x ;; ", "x"},
        {"other filename docs", "docs"},
        {"filename", "unnamed"},
        {"", "unnamed"},
    };
    for (const Case& c : cases) {
        CapturedOutput o;
        Index index = build_quietly(kWorkedExample, 10, c.params, &o);
        EXPECT_NE(o.out.find("filename = " + std::string(c.shown) + "\n"), std::string::npos)
            << c.params;
    }
}

// A source is [list count, declared max, then per list its length and its ids]. Malformed layouts
// give 31 and print the parse error. Bad contents give 30 silently. A one-word source gives 1
// silently.
TEST(Build, RejectedSourceReturnsTheReadersCodeAndNoHandle) {
    struct Case {
        std::vector<unsigned> words;
        int code;
        bool reported;
    } cases[] = {
        {{1}, 1, false},
        {{2, 10, 1, 4}, 31, true},            // second list missing
        {{1, 10, 1, 4, 5}, 31, true},         // a word too many
        {{1, 10, 0xFFFFFFFFu, 4}, 31, true},  // a length past the end
        {{1, 10, 3, 4, 4, 9}, 30, false},     // a duplicated id
        {{1, 10, 3, 4, 2, 9}, 30, false},     // ids out of order
        {{1, 10, 2, 4, 0xFFFFFFFFu}, 30, false},  // an id with no internal value
        {{2, 10, 3, 1, 2, 1, 5}, 30, false},  // a list shorter than its length
    };
    for (const Case& c : cases) {
        auto* source = static_cast<unsigned*>(Malloc(c.words.size() * sizeof(unsigned)));
        std::copy(c.words.begin(), c.words.end(), source);
        // The handle starts non-null so the test can see build_il clear it on every rejected
        // source.
        void* handle = reinterpret_cast<void*>(1);
        int code = 0;
        CapturedOutput o =
            capture_output([&] { code = build_il(source, c.words.size(), nullptr, &handle); });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(o.err.find("\n error in parseAllposting.lists() \n") != std::string::npos,
                  c.reported);
    }
}

TEST(Build, ParseAllPostingListGivesInternalValues) {
    unsigned long words;
    // Lists {0, 4} and {} with a declared max of 3.
    unsigned* source = make_source({{0, 4}, {}}, 3, &words);
    unsigned numLists = 0, maxPost = 0, *lengths = nullptr, **lists = nullptr;
    int code = -1;
    capture_output(
        [&] { code = parseAllPostingList(&numLists, &lengths, &lists, &maxPost, source, words); });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(numLists, 2u);
    // maxPost is 5, the largest internal value (id 4 + 1), even though the source declared only 3.
    EXPECT_EQ(maxPost, 5u);
    EXPECT_EQ(lengths[0], 2u);
    EXPECT_EQ(lists[0][0], 1u);
    EXPECT_EQ(lists[0][1], 5u);
    EXPECT_EQ(lengths[1], 0u);
    // The caller releases each list, the list array, the lengths and the source with Free.
    for (unsigned i = 0; i < numLists; ++i) Free(lists[i]);
    Free(lists);
    Free(lengths);
    Free(source);
}

TEST(FixedTexts, ParametersAndErrors) {
    EXPECT_STREQ(showParameters_il(), "no parameters needed");
    EXPECT_STREQ(error_il(25), "Error reading the index");
    EXPECT_STREQ(error_il(21), "Error writing the index");
}

TEST(Sizes, AccountPackedArraysAndTheGcs) {
    // lengths 6 and 1; occs 0 and 15; parameters 1 and 2; 15 + 4 code bits
    Index index = build_quietly({{0, 1, 2, 5, 6, 10}, {5}}, 10);
    // 4 * ((2*3/32 + 1) + (2*4/32 + 1) + (2*2/32 + 1))
    EXPECT_EQ(sizetobits(index.get()), 12ul);
    unsigned long bytes = 0;
    CapturedOutput o = capture_output([&] { size_il(index.get(), &bytes); });
    // The byte total includes the 12 bytes of packed arrays and one 4-byte word holding the 19
    // code bits.
    EXPECT_EQ(bytes, 96ul + 12 + 4);
    EXPECT_EQ(o.err,
              "\n size of lenlist+occs+b_golomb[] = 12 bytes Vs 18 bytes (old)"
              "\n size of compressed sequence = 19 bits (4 bytes) \n");
    size_il_uncompressed(index.get(), &bytes);
    // 12 bytes per list plus 4 per id: 2 lists and 7 ids give 24 + 28 = 52.
    EXPECT_EQ(bytes, 12ul * 2 + 4 * 7);
    unsigned maxlen = 0, len = 0;
    maxSizePosting_il(index.get(), &maxlen);
    EXPECT_EQ(maxlen, 6u);
    lenlist(index.get(), 1, &len);
    EXPECT_EQ(len, 1u);
}

TEST(BellPlot, AveragesCompressedBytesPerListLength) {
    // length 1: {5} takes 4 bits and {0} 2 bits; length 2: {0, 2} takes 4 bits
    Index index = build_quietly({{5}, {}, {0}, {0, 2}}, 10);
    // gy is the mean compressed size in bytes for each list length. For length 1 the codes take 4
    // and 2 bits, a mean of 3 bits, or 0.375 bytes. For length 2 the code takes 4 bits, or 0.5
    // bytes. The empty list adds no point.
    ASSERT_EQ(buildBell_il(index.get(), "bell.m"), 0);
    EXPECT_EQ(read_bytes("bell.m"),
              "\ngx(1)=1;\ngy(1)=0.375000;\ngx(2)=2;\ngy(2)=0.500000;"
              "\nfigure(5);\nplot(gx,gy);xlabel('len of original list');"
              "ylabel('len of compressed list (bytes)');");
}

TEST(BellPlot, NoListsGiveOnlyTheTrailer) {
    // With only empty lists no gx/gy pairs are written, just the plotting trailer.
    Index index = build_quietly({{}, {}}, 10);
    ASSERT_EQ(buildBell_il(index.get(), "bell_empty.m"), 0);
    EXPECT_EQ(read_bytes("bell_empty.m"),
              "\nfigure(5);\nplot(gx,gy);xlabel('len of original list');"
              "ylabel('len of compressed list (bytes)');");
}

TEST(BellPlot, UncreatableFileIsReportedNotDereferenced) {
    Index index = build_quietly(kWorkedExample, 10);
    // A file that cannot be created gives code 20.
    EXPECT_EQ(buildBell_il(index.get(), "no_such_dir/bell.m"), 20);
}

TEST(BellPlot, AFullDiskGives21AndLeavesNoScript) {
    Index index = build_quietly(kWorkedExample, 10);
    std::remove("full_bell.m");
    // The link to /dev/full makes every write fail. The call must answer 21, and the path must no
    // longer exist afterwards.
    ASSERT_EQ(symlink("/dev/full", "full_bell.m"), 0);
    EXPECT_EQ(buildBell_il(index.get(), "full_bell.m"), 21);
    EXPECT_NE(access("full_bell.m", F_OK), 0);
}

}  // namespace
