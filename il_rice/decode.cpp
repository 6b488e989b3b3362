// List extraction: extractList_il, extractListNoMalloc_il.
#include <algorithm>

#include "il_rice/il_rice.h"
#include "il_rice/rice_code.h"
#include "il_rice/rice_index.h"

// A code x != 0 is the gap x + 1 to the next id.  A code 0 starts a run
// pair: the next code y says that y + 1 consecutive ids follow.
uint32_t rice_decode_list(const RiceIndex* index, uint32_t id, uint32_t* out, uint64_t* end) {
    const uint32_t length = index->lenList[id];
    const unsigned b = index->b_golomb[id];
    const uint32_t* gcs = index->gcs;
    const uint64_t limit = id + 1 < index->nlists ? index->occs[id + 1] : index->gcsBits;
    uint64_t pos = index->occs[id];
    uint32_t last = 0;  // internal value (id + 1) of the last id delivered
    uint32_t i = 0;
    while (i < length && pos < limit) {
        const uint32_t x = rice_read_code(gcs, &pos, b);
        if (x != 0) {
            last += x + 1;
            out[i++] = last - 1;
            continue;
        }
        const uint32_t run = rice_read_code(gcs, &pos, b) + 1;
        // A sound index never delivers more than `length` ids; a damaged
        // one must not write past the caller's array.
        const uint32_t take = std::min(run, length - i);
        for (uint32_t k = 0; k < take; ++k) out[i + k] = last + k;
        i += take;
        last += run;
    }
    if (end) *end = pos;
    return i;
}

extern "C" {

int extractList_il(void* index, unsigned int id, unsigned int** list, unsigned int* len) {
    const auto* ix = static_cast<const RiceIndex*>(index);
    auto* out = static_cast<unsigned int*>(Malloc(sizeof(unsigned int) * ix->lenList[id]));
    *len = rice_decode_list(ix, id, out, nullptr);
    *list = out;
    return 0;
}

int extractListNoMalloc_il(void* index, unsigned int id, unsigned int* list, unsigned int* len) {
    *len = rice_decode_list(static_cast<const RiceIndex*>(index), id, list, nullptr);
    return 0;
}

}  // extern "C"
