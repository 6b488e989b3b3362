// The search options of the library and the functions they install: each
// checks the ids against the number of lists, shifts them to RepairPost's
// 1-based form and calls the named RepairPost operation.
#include <cstring>

#include "il/search_slots.h"
#include "il_repair/ilistimp.h"
#include "il_repair/repair_handle.h"

namespace {

// The ids of the last intersect_N_il, shifted; shared by every handle.
unsigned int idsBuffer[IL_REPAIR_MAX_INTERSECT_LISTS];

RepairPost* post_of(void* index) { return static_cast<RepairHandle*>(index)->post; }

template <int (RepairPost::*Operation)(unsigned int, unsigned int, unsigned int*, unsigned int**)>
int two_lists(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
              unsigned int** result) {
    RepairPost* post = post_of(index);
    if (id1 >= post->numberOfLists() || id2 >= post->numberOfLists()) return IL_ERR_LIST_ID_RANGE;
    return (post->*Operation)(id1 + 1, id2 + 1, n, result);
}

int n_lists_skipping(void* index, unsigned int* ids, unsigned int count, unsigned int* n,
                     unsigned int** result) {
    RepairPost* post = post_of(index);
    if (count == 0) return 31;
    if (count > IL_REPAIR_MAX_INTERSECT_LISTS) return IL_ERR_TOO_MANY_LISTS;
    for (unsigned int i = 0; i < count; ++i) {
        if (ids[i] >= post->numberOfLists()) return IL_ERR_LIST_ID_RANGE;
        idsBuffer[i] = ids[i] + 1;
    }
    return post->intNSkipping(idsBuffer, count, n, result);
}

const il_named_intersect2 kTwoLists[] = {
    {"svs", two_lists<&RepairPost::svs2Unc>},
    {"skip", two_lists<&RepairPost::int2Skipping>},
    {nullptr, nullptr}};
const il_named_intersectN kNLists[] = {{"skip", n_lists_skipping}, {nullptr, nullptr}};
// "merge" names no function, so "int2 merge" leaves the two-list slot empty.
const il_search_catalog kCatalog = {kTwoLists, kNLists, nullptr};

}  // namespace

int repair_install_search(RepairHandle* handle, const char* options) {
    return il_install_search_functions(&handle->slots, options, &kCatalog);
}

extern "C" {

int setDefaultSearchOptions_il(void* index, char* options) {
    return repair_install_search(static_cast<RepairHandle*>(index), options);
}

int intersect_2_il(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
                   unsigned int** result) {
    return il_dispatch_intersect_2(&static_cast<RepairHandle*>(index)->slots,
                                   IL_EMPTY_SLOT_LEAVES_RESULT, index, id1, id2, n, result);
}

int intersect_N_il(void* index, unsigned int* ids, unsigned int count, unsigned int* n,
                   unsigned int** result) {
    return il_dispatch_intersect_N(&static_cast<RepairHandle*>(index)->slots,
                                   IL_EMPTY_SLOT_LEAVES_RESULT, index, ids, count, n, result);
}

}  // extern "C"
