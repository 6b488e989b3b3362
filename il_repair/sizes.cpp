// Space accounting of a loaded RepairPost.
#include <cstdio>

#include "il_repair/RepairPost.h"
#include "il_repair/packed_array.h"

namespace {

// Returns the largest of the first n values, or 0 when n is 0; callers pass nodes + 1, so
// lenPosts[0] is included.
unsigned int largestOf(const unsigned int* values, unsigned int n) {
    unsigned int largest = 0;
    for (unsigned int i = 0; i < n; ++i)
        if (values[i] > largest) largest = values[i];
    return largest;
}

}  // namespace

unsigned int RepairPost::sizetobits() {
    // Bytes of lenPosts as a packed array whose entries are as wide as the largest length, counted
    // as repair_packed::words does. A largest length of 5 takes 3 bits, so 10 entries need 30
    // bits, which is 30 / 32 + 1 = 1 word, or 4 bytes.
    const uint64_t b = repair_packed::bitLength(largestOf(lenPosts, nodes + 1));
    return static_cast<unsigned int>((b * (static_cast<uint64_t>(nodes) + 1) / 32 + 1) * 4);
}

unsigned int RepairPost::bitmap_size() {
    return bitmapPostings->numBitmaps * bitmapPostings->wordsPerBitmap * 4;
}

void RepairPost::free_bitmap() {
    // Nulling the pointer means a repeated call deletes a null pointer, which does nothing.
    delete[] bitmapPostings->bitmaps;
    bitmapPostings->bitmaps = nullptr;
}

bool RepairPost::shouldUseBitmap(unsigned int L) {
    // The test is strictly greater, so a list exactly as long as the threshold is not kept as a
    // bitmap; load_bitmap counts and marks the bitmap lists with this same test.
    return lenPosts[L] > bitmapPostings->bitmapLenListThreshold;
}

unsigned int RepairPost::size() {
    const unsigned int P = leafCount;
    const unsigned int m = seqLength;
    // These word counts leave out each packed array's extra word; the 3 in the returned total adds
    // those words back for the sequence, the dictionary and the lengths.
    const unsigned int seqWords = static_cast<unsigned int>(static_cast<uint64_t>(m) * seqBits / 32);
    const unsigned int dictWords = static_cast<unsigned int>(static_cast<uint64_t>(csymbBits) * P / 32);
    const unsigned int b = repair_packed::bitLength(largestOf(lenPosts, nodes + 1));
    const unsigned int lenWords = static_cast<unsigned int>(static_cast<uint64_t>(b) * (nodes + 1) / 32);
    const unsigned int shapeBytes = Rb->SpaceRequirementInBits() / 8;
    const unsigned int rankBytes = bitmapListsRank->SpaceRequirementInBits() / 8;
    const BitmapPostings& bp = *bitmapPostings;

    std::fprintf(stderr, "\n ptrs_size =%u", ptrWords * 4);
    std::fprintf(stderr, "\n compressed seq=%u", (seqWords + 1) * 4);
    std::fprintf(stderr, "\n Bitmap Rb (ya quitadas estructs rank)=%u bytes", shapeBytes);
    std::fprintf(stderr, "\n Rs (dic)=%u", (dictWords + 1) * 4);
    std::fprintf(stderr, "\n LenPosting[] array (lens of each posting OLD!!) = %u", nodes * 4 + 4);
    std::fprintf(stderr, "\n LenPosting[] array (lens of each posting BITS) = %u", sizetobits());
    std::fprintf(stderr, "\n VOCAB SIZE = ptrs[] + lenList[] = %u bytes\n", sizetobits() + ptrWords * 4);
    std::fprintf(stderr, "\n  @size Postings as bitmaps =%u bytes", bp.numBitmaps * bp.wordsPerBitmap * 4);
    std::fprintf(stderr, "\n  @Number of Bitmaps=%u, bitmapLenListThreshold=%u", bp.numBitmaps,
                 bp.bitmapLenListThreshold);
    std::fprintf(stderr, "\n  @Bytes per bitmap = %u\n", bp.wordsPerBitmap * 4);
    std::fprintf(stderr, "\n  @Rank struct for bitVector+ bitVector %u", rankBytes);
    std::fflush(stderr);

    return 4 * (seqWords + dictWords + ptrWords + lenWords + 3) + shapeBytes +
           bp.numBitmaps * bp.wordsPerBitmap * 4 + rankBytes;
}
