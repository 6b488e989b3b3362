// The loading traces, the space accounting and the small accessors of a
// RepairPost, on indexes written by the tests' own writer.
#include <gtest/gtest.h>

#include "tests/il_repair/collections.h"
#include "tests/support/capture_output.h"

namespace repair_test {
namespace {

// Three lists; with threshold 5 the second (8 ids) is a bitmap.
const Lists kLists = {{0, 2, 4, 6, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, {2, 4, 6}};

// WriterOptions with only the threshold changed, so each test shows which lists become bitmaps.
WriterOptions threshold(unsigned int t) {
    WriterOptions o;
    o.threshold = t;
    return o;
}

// sizeUncompressed is 4 bytes per id plus 4 bytes per list: 16 ids and 3 lists give 64 + 12 = 76.
// The longest list has 8 ids. stdout carries only the bitmap file's open message and the header it
// read.
TEST(RepairPostLoading, PrintsItsTraces) {
    writeIndex("traces", kLists, threshold(5));
    std::unique_ptr<RepairPost> post;
    const CapturedOutput out = capture_output([&] { post.reset(new RepairPost(const_cast<char*>("traces"))); });
    EXPECT_NE(out.err.find("\n sizeUncompressed is 76 and maxLenPosting is 8"), std::string::npos);
    EXPECT_NE(out.err.find("\n m vale = "), std::string::npos);
    EXPECT_NE(out.err.find("\n\n RSS[] array has been built !!!!\n"), std::string::npos);
    EXPECT_NE(out.err.find("\n\n RSS[] array has been compacted with skip_info into c_symb !!!!\n"), std::string::npos);
    EXPECT_NE(out.err.find("*******************\n ptr2[nodes] = "), std::string::npos);
    EXPECT_NE(out.err.find("\n ptr2[0] = 0\n ptr2[1] = "), std::string::npos);
    EXPECT_NE(out.err.find("\n ptr2[nodes+1] = "), std::string::npos);
    EXPECT_NE(out.err.find("\n loaded lenPosts[] array"), std::string::npos);
    EXPECT_NE(out.err.find("\nLoading  bitmap-type postings: traces.bitmappost\n"), std::string::npos);
    EXPECT_EQ(out.out, "\n file traces.bitmappost opened sucessfully\n read: [5][10][1][1]");
}

// With no lists, only ptr2[0] and ptr2[1] are printed, both 0. No ptr2[2] line appears.
TEST(RepairPostLoading, NoListsGiveTwoPointers) {
    writeIndex("no_lists", {}, threshold(0xFFFFFFFFu));
    const CapturedOutput out = capture_output([] { RepairPost post(const_cast<char*>("no_lists")); });
    EXPECT_NE(out.err.find("\n ptr2[nodes] = 0, ptr2[nodes+1]= 0"), std::string::npos);
    EXPECT_NE(out.err.find("\n ptr2[0] = 0\n ptr2[1] = 0\n ptr2[nodes]"), std::string::npos);
    EXPECT_EQ(out.err.find("ptr2[2]"), std::string::npos);
}

TEST(RepairPostLoading, SizesFollowTheirFormulas) {
    writeIndex("sizes", kLists, threshold(5));
    auto post = loadQuietly("sizes");
    // The index holds one bitmap, and it fits one 4-byte word.
    EXPECT_EQ(post->bitmap_size(), 4u);  // one bitmap of one word
    // Largest length 8 takes 4 bits; 4 entries of 4 bits fit one word.
    EXPECT_EQ(post->sizetobits(), 4u);
    unsigned int total = 0;
    // size() prints its breakdown to stderr and returns the total, which must exceed the bitmap
    // part alone.
    const CapturedOutput out = capture_output([&] { total = post->size(); });
    EXPECT_NE(out.err.find("\n ptrs_size ="), std::string::npos);
    EXPECT_NE(out.err.find("\n LenPosting[] array (lens of each posting OLD!!) = 16"), std::string::npos);
    EXPECT_NE(out.err.find("\n LenPosting[] array (lens of each posting BITS) = 4"), std::string::npos);
    EXPECT_NE(out.err.find("\n  @size Postings as bitmaps =4 bytes"), std::string::npos);
    EXPECT_NE(out.err.find("\n  @Number of Bitmaps=1, bitmapLenListThreshold=5"), std::string::npos);
    EXPECT_NE(out.err.find("\n  @Bytes per bitmap = 4\n"), std::string::npos);
    EXPECT_NE(out.err.find("\n  @Rank struct for bitVector+ bitVector "), std::string::npos);
    EXPECT_NE(out.err.find(" bytes\n\n  @size Postings"), std::string::npos);
    EXPECT_GT(total, post->bitmap_size());

    // Here id 2 names the bitmap list: lenListBits reports bitsPerBitmap, while lenList reports 0.
    EXPECT_EQ(post->lenListBits(2), 10u);  // a bitmap: bitsPerBitmap
    EXPECT_EQ(post->lenList(2), 0u);       // its symbols were not kept
    EXPECT_GT(post->lenList(1), 0u);
    // free_bitmap releases the bitmap, but bitmap_size is computed from the stored counts, so it
    // still reports 4.
    post->free_bitmap();
    EXPECT_EQ(post->bitmap_size(), 4u);  // the counts stay
}

}  // namespace
}  // namespace repair_test
