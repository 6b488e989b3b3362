// Size accounting and list lengths: size_il, size_il_uncompressed,
// sizetobits, maxSizePosting_il, lenlist.
#include <cstdio>

#include "il_rice/il_rice.h"
#include "il_rice/rice_index.h"

namespace {

// Gives 0 for an empty array; it also serves the uint8_t b_golomb array.
template <class T>
uint32_t largest(const T* values, uint32_t count) {
    uint32_t top = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (values[i] > top) top = values[i];
    return top;
}

// Words of a packed array of `count` entries of `width` bits, plus one, in
// unsigned 32-bit arithmetic.
uint32_t packed_words(uint32_t count, uint32_t width) { return count * width / 32 + 1; }

}  // namespace

extern "C" {

// Each of the three arrays is sized at the width of its largest entry. For example, 10 entries of
// 7 bits take 70 / 32 + 1 = 3 words. The total in bytes is 4 per word.
unsigned long sizetobits(void* index) {
    const auto* ix = static_cast<const RiceIndex*>(index);
    const uint32_t n = ix->nlists;
    const uint32_t words = packed_words(n, bits(largest(ix->lenList, n))) +
                           packed_words(n, bits(largest(ix->occs, n))) +
                           packed_words(n, bits(largest(ix->b_golomb, n)));
    return 4ul * words;
}

// The total is the fixed record size, the packed arrays and the gcs words; the padding words are
// not counted. The old figure printed beside it assumes 9 bytes per list.
int size_il(void* index, il_ulong* bytes) {
    const auto* ix = static_cast<const RiceIndex*>(index);
    const unsigned long packed = sizetobits(index);
    const unsigned long gcs_bytes = 4ul * ix->gcsSize;
    std::fprintf(stderr, "\n size of lenlist+occs+b_golomb[] = %lu bytes Vs %lu bytes (old)",
                 packed, 9ul * ix->nlists);
    std::fprintf(stderr, "\n size of compressed sequence = %lu bits (%lu bytes) \n",
                 static_cast<unsigned long>(ix->gcsBits), gcs_bytes);
    *bytes = kHandleRecordBytes + packed + gcs_bytes;
    return 0;
}

int size_il_uncompressed(void* index, il_ulong* bytes) {
    *bytes = static_cast<const RiceIndex*>(index)->sizeUncompressed;
    return 0;
}

int maxSizePosting_il(void* index, unsigned int* maxlen) {
    const auto* ix = static_cast<const RiceIndex*>(index);
    *maxlen = largest(ix->lenList, ix->nlists);
    return 0;
}

// Ids at or beyond nlists are refused before lenList is read.
int lenlist(void* index, unsigned int id, unsigned int* len) {
    const auto* ix = static_cast<const RiceIndex*>(index);
    if (id >= ix->nlists) return IL_ERR_LIST_ID_RANGE;
    *len = ix->lenList[id];
    return 0;
}

}  // extern "C"
