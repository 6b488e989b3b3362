// List extraction: extractList_il, extractListNoMalloc_il.
#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "il_rice/il_rice.h"
#include "il_rice/rice_code.h"
#include "il_rice/rice_index.h"

namespace {

// Stores first, first + 1, ..., first + 7 at out.
inline void store_eight(uint32_t* out, uint32_t first) {
#if defined(__SSE2__)
    const __m128i base = _mm_set1_epi32(static_cast<int>(first));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_add_epi32(base, _mm_setr_epi32(0, 1, 2, 3)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4),
                     _mm_add_epi32(base, _mm_setr_epi32(4, 5, 6, 7)));
#else
    for (uint32_t k = 0; k < 8; ++k) out[k] = first + k;
#endif
}

// Reads the code x at *pos and, when x is 0, the code y after it; *pos moves
// past what was used.  Both codes come from one 64-bit window when they fit
// in it, which is the usual case.
inline uint32_t read_code_and_run(const uint32_t* gcs, uint64_t* pos, unsigned b, uint32_t* y) {
    const uint64_t p = *pos;
    const uint64_t w = rice_window(gcs, p);
    const unsigned valid = 64 - static_cast<unsigned>(p & 7);
    const uint64_t mask = (1ull << b) - 1;
    const unsigned ones_x = rice_trailing_ones(w >> b);
    if (ones_x + b >= valid) {  // x does not end inside the window
        uint64_t q = p;
        const uint32_t x = rice_read_code(gcs, &q, b);
        if (x == 0) *y = rice_read_code(gcs, &q, b);
        *pos = q;
        return x;
    }
    const unsigned used_x = b + ones_x + 1;
    const uint32_t x = static_cast<uint32_t>(w & mask) + (ones_x << b);
    if (x != 0) {
        *pos = p + used_x;
        return x;
    }
    const uint64_t rest = w >> used_x;
    const unsigned ones_y = rice_trailing_ones(rest >> b);
    if (used_x + b + ones_y < valid) {
        *y = static_cast<uint32_t>(rest & mask) + (ones_y << b);
        *pos = p + used_x + b + ones_y + 1;
    } else {
        uint64_t q = p + used_x;
        *y = rice_read_code(gcs, &q, b);
        *pos = q;
    }
    return 0;
}

// Walks the codes of list `id` from occs[id] while fewer than lenList[id]
// ids were delivered and the position is before the list's end (the next
// list's start, or gcsBits).  A code x != 0 is the gap x + 1 to the next id:
// it delivers last + x.  A code 0 starts a run pair: the next code y says
// that the y + 1 ids last, last + 1, ..., last + y follow.  Calls
// deliver(first, count, delivered so far) for each code and returns the
// position after the last code read.
//
// Every code starts before the list's end, so with the padding of the gcs
// no window reaches past the allocation, however damaged the codes are.
template <class Deliver>
uint64_t walk_codes(const RiceIndex* index, uint32_t id, Deliver deliver) {
    const uint32_t length = index->lenList[id];
    const unsigned b = index->b_golomb[id];
    const uint32_t* gcs = index->gcs;
    const uint64_t limit = id + 1 < index->nlists ? index->occs[id + 1] : index->gcsBits;
    uint64_t pos = index->occs[id];
    uint32_t last = 0;  // internal value (id + 1) of the last id delivered
    uint64_t delivered = 0;
    while (delivered < length && pos < limit) {
        uint32_t y = 0;
        const uint32_t x = read_code_and_run(gcs, &pos, b, &y);
        const uint32_t first = last + x;
        const uint64_t count = x == 0 ? uint64_t(y) + 1 : 1;
        last = static_cast<uint32_t>(first + count);
        if (!deliver(first, count, delivered)) break;
        delivered += count;
    }
    return pos;
}

}  // namespace

uint32_t rice_decode_list(const RiceIndex* index, uint32_t id, uint32_t* out, uint64_t* end) {
    const uint32_t length = index->lenList[id];
    uint32_t i = 0;
    const uint64_t pos = walk_codes(index, id, [&](uint32_t first, uint64_t count, uint64_t) {
        const uint32_t room = length - i;  // a damaged index must not overrun it
        if (count <= 8 && room >= 8) {
            store_eight(out + i, first);
            i += static_cast<uint32_t>(count);
        } else {
            const uint32_t take = count < room ? static_cast<uint32_t>(count) : room;
            for (uint32_t k = 0; k < take; ++k) out[i + k] = first + k;
            i += take;
        }
        return true;
    });
    if (end) *end = pos;
    return i;
}

bool rice_list_is_sound(const RiceIndex* index, uint32_t id) {
    const uint32_t length = index->lenList[id];
    const uint64_t limit = id + 1 < index->nlists ? index->occs[id + 1] : index->gcsBits;
    uint64_t ids = 0;
    uint64_t internal = 0;  // id + 1 of the last id, counted without wrapping
    const uint64_t end = walk_codes(index, id, [&](uint32_t first, uint64_t count, uint64_t) {
        const uint32_t x = first - static_cast<uint32_t>(internal);
        internal += x + count;
        ids += count;
        return ids <= length && internal <= index->maxPost;
    });
    return ids == length && end <= limit && internal <= index->maxPost;
}

extern "C" {

int extractList_il(void* index, unsigned int id, unsigned int** list, unsigned int* len) {
    const auto* ix = static_cast<const RiceIndex*>(index);
    if (id >= ix->nlists) return IL_ERR_LIST_ID_RANGE;
    auto* out = static_cast<unsigned int*>(Malloc(sizeof(unsigned int) * ix->lenList[id]));
    *len = rice_decode_list(ix, id, out, nullptr);
    *list = out;
    return 0;
}

int extractListNoMalloc_il(void* index, unsigned int id, unsigned int* list, unsigned int* len) {
    const auto* ix = static_cast<const RiceIndex*>(index);
    if (id >= ix->nlists) return IL_ERR_LIST_ID_RANGE;
    *len = rice_decode_list(ix, id, list, nullptr);
    return 0;
}

}  // extern "C"
