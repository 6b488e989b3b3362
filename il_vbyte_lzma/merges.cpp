// Merge intersections over byte codes: two streams (merge2 and its
// helpers), and N lists by filtering the shortest one in place (mergeN).
#include <vector>

#include "il_vbyte_lzma/byte_code.h"
#include "il_vbyte_lzma/index_record.h"
#include "il_vbyte_lzma/list_codes.h"

using byte_code::Cursor;

namespace {

// The ids both streams hold, into out (room for every id of a).
unsigned int merge_streams(Cursor a, Cursor b, unsigned int* out) {
    unsigned int n = 0;
    if (!a.next() || !b.next()) return 0;
    for (;;) {
        if (a.id() == b.id()) {
            out[n++] = a.id();
            if (!a.next() || !b.next()) break;
        } else if (a.id() < b.id()) {
            if (!a.next()) break;
        } else if (!b.next()) {
            break;
        }
    }
    return n;
}

// Keeps in place the ids of list[0 .. count) that the stream holds.
unsigned int filter_by_stream(unsigned int* list, unsigned int count, Cursor codes) {
    unsigned int n = 0;
    if (count == 0 || !codes.next()) return 0;
    for (unsigned int j = 0; j < count;) {
        if (list[j] == codes.id()) {
            list[n++] = list[j++];
            if (!codes.next()) break;
        } else if (list[j] < codes.id()) {
            ++j;
        } else if (!codes.next()) {
            break;
        }
    }
    return n;
}

// A stream of `count` numbers given without its end spans at most this.
Cursor unbounded(const unsigned char* codes, unsigned int count) {
    return Cursor(codes, codes + static_cast<unsigned long>(count) * byte_code::kMaxBytes, count);
}

Cursor cursor_of(const t_il* il, const ListCodes& codes, unsigned int id) {
    return Cursor(codes.begin(), codes.end(), il->lenList[id]);
}

unsigned int* new_result(unsigned int capacity) {
    return static_cast<unsigned int*>(Malloc(sizeof(unsigned int) * capacity));
}

}  // namespace

extern "C" {

int merge2(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
           unsigned int** result) {
    return merge2ByteCodesLZMA(index, id1, id2, n, result);
}

int merge2ByteCodesLZMA(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
                        unsigned int** result) {
    t_il* il = as_index(index);
    if (!id_in_range(il, id1) || !id_in_range(il, id2)) return IL_ERR_LIST_ID_RANGE;
    const ListCodes codes1(il, id1);
    const ListCodes codes2(il, id2);
    *result = new_result(ids_in(il, id1, codes1));
    *n = merge_streams(cursor_of(il, codes1, id1), cursor_of(il, codes2, id2), *result);
    return 0;
}

int merge2uncBCS(unsigned int /*id1*/, unsigned int len1, const unsigned char* codes1,
                 unsigned int /*id2*/, unsigned int len2, const unsigned char* codes2,
                 unsigned int* n, unsigned int** result) {
    *result = new_result(len1);
    *n = merge_streams(unbounded(codes1, len1), unbounded(codes2, len2), *result);
    return 0;
}

int merge2_UINT_BCS(unsigned int* list, unsigned int listCount, unsigned int /*id*/,
                    unsigned int codeCount, const unsigned char* codes, unsigned int* n) {
    *n = filter_by_stream(list, listCount, unbounded(codes, codeCount));
    return 0;
}

int mergeN(void* index, unsigned int* ids, unsigned int k, unsigned int* n,
           unsigned int** result) {
    t_il* il = as_index(index);
    for (unsigned int j = 0; j < k; ++j)
        if (!id_in_range(il, ids[j])) return IL_ERR_LIST_ID_RANGE;
    if (k == 0) {
        *n = 0;
        *result = new_result(0);
        return 0;
    }
    if (k == 1) return extractList_il(il, ids[0], result, n);
    std::vector<tsort> order(k);
    for (unsigned int j = 0; j < k; ++j) order[j] = {il->lenList[ids[j]], ids[j]};
    simplesortAsc(order.data(), k);
    // Only the shortest list is materialised; the longer ones filter it.
    extractList_il(il, order[0].value, result, n);
    for (unsigned int j = 1; j < k && *n != 0; ++j) {
        const ListCodes codes(il, order[j].value);
        *n = filter_by_stream(*result, *n, cursor_of(il, codes, order[j].value));
    }
    return 0;
}

int svsn(void*, unsigned int*, unsigned int, unsigned int* n, unsigned int**) {
    *n = 0;
    return 99;
}

}  // extern "C"
