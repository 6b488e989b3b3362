// Set-versus-set: the shorter list is decoded and each of its ids is
// looked up in the longer one with the installed fsearch function.
#include <algorithm>

#include "il_vbyte_lzma/byte_code.h"
#include "il_vbyte_lzma/index_record.h"
#include "il_vbyte_lzma/list_codes.h"

namespace {

void drop_walked_codes(t_il* il) {
    Free(il->fsCodes);
    il->fsCodes = nullptr;
    il->fsCodesLength = 0;
}

// The bytes fsearchSeqMem walks for list id, from its saved position on:
// the stored byte codes, or for an LZMA list its byte codes decoded once.
void walk_range(t_il* il, unsigned int id, const unsigned char** p, const unsigned char** end) {
    const unsigned int start = il->bcpos[id];
    const unsigned char* begin;
    if (uses_lzma(il, id)) {
        if (!il->fsCodes || il->fsCodesId != id) {
            drop_walked_codes(il);
            ListCodes codes(il, id);
            il->fsCodesLength = codes.size();
            il->fsCodes = codes.release();
            il->fsCodesId = id;
        }
        begin = il->fsCodes;
        *end = il->fsCodes + il->fsCodesLength;
    } else {
        begin = il->bcs + start;
        *end = il->bcs + il->bcpos[id + 1];
    }
    // A position left by another list means nothing here.
    const unsigned long offset = il->fsPos - static_cast<unsigned long>(start);
    const bool inside = il->fsPos >= start && offset <= static_cast<unsigned long>(*end - begin);
    *p = inside ? begin + offset : *end;
}

}  // namespace

extern "C" {

int svs2(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
         unsigned int** result) {
    t_il* il = as_index(index);
    if (!il->fsearch) return 42;
    if (!id_in_range(il, id1) || !id_in_range(il, id2)) return IL_ERR_LIST_ID_RANGE;
    unsigned int shortId = id1, longId = id2;
    if (il->lenList[id2] < il->lenList[id1]) std::swap(shortId, longId);

    unsigned int* list;
    unsigned int count;
    extractList_il(il, shortId, &list, &count);
    il->fsPos = il->bcpos[longId];
    il->fsValue = 0;
    il->fsCount = 0;
    drop_walked_codes(il);
    unsigned int kept = 0;
    for (unsigned int j = 0; j < count; ++j)
        if (il->fsearch(il, longId, list[j])) list[kept++] = list[j];
    drop_walked_codes(il);
    *n = kept;
    *result = list;
    return 0;
}

int fsearchSeqMem(void* index, unsigned int id, unsigned int x) {
    t_il* il = as_index(index);
    const unsigned int target = x + 1;
    const unsigned char* p;
    const unsigned char* end;
    walk_range(il, id, &p, &end);
    const unsigned char* const from = p;
    while (il->fsValue < target && il->fsCount < il->lenList[id] && p < end) {
        uint32_t t;
        p = byte_code::get(p, end, t);
        il->fsValue += t + 1;
        ++il->fsCount;
    }
    il->fsPos += static_cast<unsigned int>(p - from);
    return il->fsValue == target ? 1 : 0;
}

int fsearchUnc(void* index, unsigned int id, unsigned int x) {
    t_il* il = as_index(index);
    if (!id_in_range(il, id)) return 0;
    // Decoding the list for every probe would make one intersection cost
    // (short length) x (long length); the decoded list is kept instead.
    if (!il->uncList || il->uncListId != id) {
        Free(il->uncList);
        il->uncList = nullptr;
        extractList_il(il, id, &il->uncList, &il->uncListLength);
        il->uncListId = id;
    }
    return std::binary_search(il->uncList, il->uncList + il->uncListLength, x) ? 1 : 0;
}

}  // extern "C"
