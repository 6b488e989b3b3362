// Small helpers over the index record, shared by the library's files.
#ifndef IL_VBYTE_LZMA_INDEX_RECORD_H
#define IL_VBYTE_LZMA_INDEX_RECORD_H

#include <cstring>

#include "il_vbyte_lzma/il_vbyte_lzma.h"

// A record from Malloc with every field zero (no arrays, empty slots).
t_il* new_index();

inline t_il* as_index(void* index) { return static_cast<t_il*>(index); }

inline bool uses_lzma(const t_il* il, unsigned int id) {
    return il->usesLzma && (il->usesLzma[id / 32] >> (id % 32) & 1u);
}

inline bool id_in_range(const t_il* il, unsigned int id) { return id < il->nlists; }

inline unsigned int lzma_words(unsigned int nlists) { return nlists / 32 + (nlists % 32 != 0); }

// The largest list length, 0 without lists.
unsigned int max_list_length(const t_il* il);

// A copy of `length` bytes in a block from Malloc.
inline unsigned char* copy_of(const unsigned char* bytes, unsigned int length) {
    auto* copy = static_cast<unsigned char*>(Malloc(length));
    if (length) std::memcpy(copy, bytes, length);
    return copy;
}

inline il_search_slots slots_of(const t_il* il) {
    return {il->fsearch, il->defaultIntersect2, il->defaultIntersectN};
}

#endif
