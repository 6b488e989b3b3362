// Allocation and release of the handle record and its gcs.
#include "il_rice/rice_index.h"

#include "support/memory_bits.h"

uint32_t* rice_allocate_gcs(uint32_t words) {
    const uint64_t total = static_cast<uint64_t>(words) + kGcsPaddingWords;
    auto* gcs = static_cast<uint32_t*>(Malloc(total * sizeof(uint32_t)));
    // The last code word and the padding; every other word is overwritten.
    const uint64_t first_cleared = words > 0 ? words - 1 : 0;
    for (uint64_t i = first_cleared; i < total; ++i) gcs[i] = 0;
    return gcs;
}

RiceIndex* rice_new_index() {
    auto* index = static_cast<RiceIndex*>(Malloc(sizeof(RiceIndex)));
    *index = RiceIndex{};
    return index;
}

void rice_free_index(RiceIndex* index) {
    if (index == nullptr) return;
    Free(index->lenList);
    Free(index->occs);
    Free(index->gcs);
    Free(index->b_golomb);
    Free(index);
}
