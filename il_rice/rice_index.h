// The record behind an il_rice handle, and the internal operations the
// library's files share.  Private to the library.
#ifndef IL_RICE_RICE_INDEX_H
#define IL_RICE_RICE_INDEX_H

#include <cstdint>

#include "il/search_slots.h"

struct RiceIndex {
    uint32_t nlists;
    uint32_t maxPost;
    uint64_t sizeUncompressed;  // 12 * nlists + 4 * (number of ids)
    uint32_t* lenList;          // ids per list
    uint8_t* b_golomb;          // Rice parameter per list
    uint32_t* occs;             // first code bit of each list in the gcs
    uint32_t gcsBits;
    uint32_t gcsSize;  // words: (gcsBits + 31) / 32
    uint32_t* gcs;     // gcsSize words followed by kGcsPaddingWords zero words
    il_search_slots slots;
};

// What size_il counts for the handle record itself.
constexpr unsigned long kHandleRecordBytes = 96;

// Zero words kept after the gcs so that a damaged code's unary part always
// meets a zero bit and every 64-bit window stays inside the allocation: a
// code starts before gcsBits, its field (at most 31 bits) and ones end in
// the first padding bits at worst, and the second code of a run pair then
// starts at most 64 bits past the codes, its window 8 bytes further.
constexpr uint32_t kGcsPaddingWords = 4;

// Allocates the gcs of `words` words plus the zeroed padding; the last code
// word is cleared too.
uint32_t* rice_allocate_gcs(uint32_t words);

// A handle with every pointer NULL and every count 0.
RiceIndex* rice_new_index();
// Releases the handle and all it owns; NULL is ignored.
void rice_free_index(RiceIndex* index);

// Decodes list `id` into `out` (room for lenList[id] ids) and returns the
// number of ids delivered.  Decoding also stops at the end of the list's
// bits, so a damaged index never leads outside the gcs.  `*end` (may be
// NULL) receives the bit position after the last code read.
uint32_t rice_decode_list(const RiceIndex* index, uint32_t id, uint32_t* out, uint64_t* end);

// True when list `id`'s codes deliver exactly lenList[id] increasing ids,
// none above maxPost - 1, and end inside the list's own bits.  Run by
// load_il, so that no later query trusts a length or a code the file lies
// about.
bool rice_list_is_sound(const RiceIndex* index, uint32_t id);

#endif
