#include "il/source_lists.h"

#include <cstdio>

#include "support/memory_bits.h"

extern "C" {

int il_read_source_lists(const unsigned int* source, unsigned long words,
                         int report_incomplete, il_source_lists* out) {
    if (words < 2) return 1;

    const unsigned int numLists = source[0];
    unsigned int maxPost = source[1] + 1;
    // Every list takes at least its length word, so no more than words - 2
    // lists can be complete; a larger count is caught below, not allocated.
    const unsigned long capacity = numLists < words - 2 ? numLists : words - 2;
    auto* lengths = static_cast<unsigned int*>(Malloc(sizeof(unsigned int) * capacity));
    auto* lists = static_cast<unsigned int**>(Malloc(sizeof(unsigned int*) * capacity));

    unsigned long p = 2;
    unsigned int largest = 0;
    unsigned int read = 0;
    bool complete = true;
    for (; read < numLists; ++read) {
        // A length word past the end, or a length that would carry the
        // position past the end, means the array is incomplete.
        if (p >= words || source[p] > words - p - 1) {
            complete = false;
            break;
        }
        const unsigned int n = source[p];
        unsigned int* values = static_cast<unsigned int*>(Malloc(sizeof(unsigned int) * n));
        for (unsigned int k = 0; k < n; ++k) {
            values[k] = source[p + 1 + k] + 1;
            if (values[k] > largest) largest = values[k];
        }
        lengths[read] = n;
        lists[read] = values;
        p += static_cast<unsigned long>(n) + 1;
    }

    if (largest > maxPost) maxPost = largest;
    std::printf("\n **** maxpostSource = %d, maxpostComputed = %d", maxPost, largest);

    if (!complete || p != words) {
        if (report_incomplete) std::fprintf(stderr, "\n error in parseAllposting.lists() \n");
        for (unsigned int i = 0; i < read; ++i) Free(lists[i]);
        Free(lists);
        Free(lengths);
        return 31;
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
