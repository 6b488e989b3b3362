// Search options and intersections: every intersection decodes whole lists
// and merges plain arrays in place.
#include <algorithm>

#include "il/interface.h"
#include "il/search_slots.h"
#include "il_rice/il_rice.h"
#include "il_rice/rice_index.h"

namespace {

// Each table pairs the option name "merge" with its intersection and ends with a null pair; the
// catalog gives no third table.
const il_named_intersect2 kIntersect2[] = {{"merge", merge_2_uncompressFst}, {nullptr, nullptr}};
const il_named_intersectN kIntersectN[] = {{"merge", merge_N_uncompressFst}, {nullptr, nullptr}};
const il_search_catalog kCatalog = {kIntersect2, kIntersectN, nullptr};

RiceIndex* as_index(void* index) { return static_cast<RiceIndex*>(index); }

// Work pair of the N-list intersection.
struct ListPair {
    unsigned int id;
    unsigned int length;
};

}  // namespace

extern "C" {

// Fills the handle's slots from kCatalog by the names in `options`; the result code is whatever
// the installer returns.
int setDefaultSearchOptions_il(void* index, char* options) {
    return il_install_search_functions(&as_index(index)->slots, options, &kCatalog);
}

int intersect_2_il(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
                   unsigned int** result) {
    const unsigned int ids[] = {id1, id2};
    // Both ids are checked against nlists before dispatch; a nonzero code from the check is
    // returned as is.
    if (const int code = il_check_list_ids(IL_EMPTY_SLOT_CLEARS_RESULT, as_index(index)->nlists,
                                           ids, 2, n, result))
        return code;
    return il_dispatch_intersect_2(&as_index(index)->slots, IL_EMPTY_SLOT_CLEARS_RESULT, index, id1,
                                   id2, n, result);
}

int intersect_N_il(void* index, unsigned int* ids, unsigned int count, unsigned int* n,
                   unsigned int** result) {
    if (const int code = il_check_list_ids(IL_EMPTY_SLOT_CLEARS_RESULT, as_index(index)->nlists,
                                           ids, count, n, result))
        return code;
    return il_dispatch_intersect_N(&as_index(index)->slots, IL_EMPTY_SLOT_CLEARS_RESULT, index, ids,
                                   count, n, result);
}

// A two-pointer merge of ascending arrays: a match is written to a[j], and j never passes i, so
// the in-place writes never overtake the reads. Example: a = {1, 3, 5}, b = {3, 4, 5} leaves a =
// {3, 5} and n = 2. A value repeated in both arrays is paired one to one. When nothing matches,
// `a` is already released, so the caller must not free it again.
unsigned int* intersect_aux(unsigned int* a, unsigned int lenA, unsigned int* b, unsigned int lenB,
                            unsigned int* n) {
    unsigned int i = 0, k = 0, j = 0;
    while (k < lenB && i < lenA) {
        if (a[i] == b[k]) {
            a[j++] = a[i++];
            ++k;
        } else if (a[i] < b[k]) {
            ++i;
        } else {
            ++k;
        }
    }
    *n = j;
    if (j == 0) {
        Free(a);
        return nullptr;
    }
    return a;
}

// If the second extraction fails, the first list is released before returning. The result takes
// over a's block, or is NULL when empty; b's block is always released.
int merge_2_uncompressFst(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
                          unsigned int** result) {
    unsigned int *a, *b;
    unsigned int lenA, lenB;
    if (const int code = extractList_il(index, id1, &a, &lenA)) return code;
    if (const int code = extractList_il(index, id2, &b, &lenB)) {
        Free(a);
        return code;
    }
    *result = intersect_aux(a, lenA, b, lenB, n);
    Free(b);
    return 0;
}

int merge2(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
           unsigned int** result) {
    return merge_2_uncompressFst(index, id1, id2, n, result);
}

// Returns 1 only when p is strictly longer; equal or shorter gives 0, never a negative value.
int lpair_compare(void const* p, void const* q) {
    return static_cast<const ListPair*>(p)->length > static_cast<const ListPair*>(q)->length;
}

// The outputs are cleared first, so every early return leaves an empty result. Every id is
// range-checked before the count-based cases.
int merge_N_uncompressFst(void* index, unsigned int* ids, unsigned int count, unsigned int* n,
                          unsigned int** result) {
    *n = 0;
    *result = nullptr;
    const unsigned int nlists = as_index(index)->nlists;
    for (unsigned int i = 0; i < count; ++i)
        if (ids[i] >= nlists) return IL_ERR_LIST_ID_RANGE;
    if (count == 0) return 0;  // no list: nothing in common
    if (count == 1) {          // one list: all of it
        // An empty single list yields a NULL result, the same convention intersect_aux uses for an
        // empty intersection.
        extractList_il(index, ids[0], result, n);
        if (*n == 0) {
            Free(*result);
            *result = nullptr;
        }
        return 0;
    }

    auto* pairs = static_cast<ListPair*>(Malloc(sizeof(ListPair) * count));
    for (unsigned int i = 0; i < count; ++i) pairs[i] = {ids[i], as_index(index)->lenList[ids[i]]};
    // Shortest first, so the running result never outgrows the shortest
    // list.  lpair_compare answers only "longer or not", which is not a
    // full ordering for every sort routine; sort with a strict one.
    std::stable_sort(pairs, pairs + count,
                     [](const ListPair& p, const ListPair& q) { return p.length < q.length; });

    unsigned int* current;
    unsigned int length;
    // Example: lengths 5, 2, 9 sort to 2, 5, 9, so the lists of length 2 and 5 are merged first.
    // The loop stops once length is 0, because current is then NULL (intersect_aux released it).
    merge_2_uncompressFst(index, pairs[0].id, pairs[1].id, &length, &current);
    for (unsigned int i = 2; i < count && length > 0; ++i) {
        unsigned int* next;
        unsigned int next_length;
        extractList_il(index, pairs[i].id, &next, &next_length);
        current = intersect_aux(current, length, next, next_length, &length);
        Free(next);
    }
    Free(pairs);
    *n = length;
    *result = current;
    return 0;
}

// Same function under another name.
int mergeN(void* index, unsigned int* ids, unsigned int count, unsigned int* n,
           unsigned int** result) {
    return merge_N_uncompressFst(index, ids, count, n, result);
}

}  // extern "C"
