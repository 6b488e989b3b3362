#include "il/source_lists.h"

#include <cstdio>

#include "support/memory_bits.h"

namespace {

constexpr int kIncomplete = 31;
constexpr int kMalformed = 30;

// What a first pass over the words finds, before anything is allocated.
struct SourceShape {
    int code = 0;            // 0, kMalformed or kIncomplete
    unsigned int largest = 0;  // largest internal value of the lists read
};

// Walks the lists without copying them: every length must keep the position
// inside the array and the lengths must use it up exactly (else 31), and
// every list must be strictly increasing with ids below 2^32 - 1, whose
// internal value d + 1 would wrap to 0 (else 30).  Coders rely on gaps of at
// least 1; a list that breaks this would turn into absurd codes or sizes.
SourceShape check_shape(const unsigned int* source, unsigned long words) {
    SourceShape shape;
    const unsigned int numLists = source[0];
    unsigned long p = 2;
    for (unsigned int i = 0; i < numLists; ++i) {
        if (p >= words || source[p] > words - p - 1) {
            shape.code = kIncomplete;
            return shape;
        }
        const unsigned int n = source[p];
        const unsigned int* ids = source + p + 1;
        for (unsigned int k = 0; k < n; ++k) {
            if (ids[k] == 0xFFFFFFFFu || (k > 0 && ids[k] <= ids[k - 1])) {
                std::fprintf(stderr,
                             "\n source list %u: id %u at position %u is out of order or "
                             "out of range \n",
                             i, ids[k], k);
                shape.code = kMalformed;
                return shape;
            }
        }
        if (n > 0 && ids[n - 1] + 1 > shape.largest) shape.largest = ids[n - 1] + 1;
        p += static_cast<unsigned long>(n) + 1;
    }
    if (p != words) shape.code = kIncomplete;
    return shape;
}

}  // namespace

extern "C" {

int il_read_source_lists(const unsigned int* source, unsigned long words,
                         int report_incomplete, il_source_lists* out) {
    if (words < 2) return 1;

    const SourceShape shape = check_shape(source, words);
    if (shape.code == kMalformed) return kMalformed;

    unsigned int maxPost = source[1] + 1;
    if (shape.largest > maxPost) maxPost = shape.largest;
    std::printf("\n **** maxpostSource = %d, maxpostComputed = %d", maxPost, shape.largest);
    if (shape.code == kIncomplete) {
        if (report_incomplete) std::fprintf(stderr, "\n error in parseAllposting.lists() \n");
        return kIncomplete;
    }

    const unsigned int numLists = source[0];
    auto* lengths = static_cast<unsigned int*>(Malloc(sizeof(unsigned int) * numLists));
    auto* lists = static_cast<unsigned int**>(Malloc(sizeof(unsigned int*) * numLists));
    unsigned long p = 2;
    for (unsigned int i = 0; i < numLists; ++i) {
        const unsigned int n = source[p];
        auto* values = static_cast<unsigned int*>(Malloc(sizeof(unsigned int) * n));
        for (unsigned int k = 0; k < n; ++k) values[k] = source[p + 1 + k] + 1;
        lengths[i] = n;
        lists[i] = values;
        p += static_cast<unsigned long>(n) + 1;
    }

    out->numLists = numLists;
    out->lengths = lengths;
    out->lists = lists;
    out->maxPost = maxPost;
    return 0;
}

int il_parse_all_posting_list(int report_incomplete, unsigned int* numLists,
                              unsigned int** lengths, unsigned int*** lists,
                              unsigned int* maxPost, unsigned int* source, il_ulong words) {
    il_source_lists read;
    const int code = il_read_source_lists(source, words, report_incomplete, &read);
    if (code != 0) return code;
    *numLists = read.numLists;
    *lengths = read.lengths;
    *lists = read.lists;
    *maxPost = read.maxPost;
    return 0;
}

void il_free_source_lists(il_source_lists* lists) {
    for (unsigned int i = 0; i < lists->numLists; ++i) Free(lists->lists[i]);
    Free(lists->lists);
    Free(lists->lengths);
    lists->lists = nullptr;
    lists->lengths = nullptr;
    lists->numLists = 0;
}

}  // extern "C"
