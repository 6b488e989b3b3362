// setDefaultSearchOptions_il and the dispatch of intersections to the
// installed functions.
#include "il_vbyte_lzma/index_record.h"

namespace {

// Each table ends with a null name and function, which marks where it stops; the three tables are
// passed together as kCatalog to il_install_search_functions.
const il_named_intersect2 kIntersect2[] = {{"svs", svs2}, {"merge", merge2}, {nullptr, nullptr}};
const il_named_intersectN kIntersectN[] = {{"svs", svsn}, {"merge", mergeN}, {nullptr, nullptr}};
const il_named_fsearch kFsearch[] = {
    {"unc", fsearchUnc}, {"seqM", fsearchSeqMem}, {nullptr, nullptr}};
const il_search_catalog kCatalog = {kIntersect2, kIntersectN, kFsearch};

}  // namespace

extern "C" {

int setDefaultSearchOptions_il(void* index, char* options) {
    t_il* il = as_index(index);
    il_search_slots slots;
    // The slots are filled from the options string and kCatalog, then copied into the index, where
    // the intersect calls read them back through slots_of; the result is always 0.
    il_install_search_functions(&slots, options, &kCatalog);
    il->fsearch = slots.fsearch;
    il->defaultIntersect2 = slots.defaultIntersect2;
    il->defaultIntersectN = slots.defaultIntersectN;
    return 0;
}

int intersect_2_il(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
                   unsigned int** result) {
    const unsigned int ids[] = {id1, id2};
    // Both ids are checked against nlists before any dispatch, and a nonzero check code is
    // returned unchanged.
    if (const int code = il_check_list_ids(IL_EMPTY_SLOT_LEAVES_RESULT, as_index(index)->nlists,
                                           ids, 2, n, result))
        return code;
    // The slots are taken at each call, so they reflect the latest setDefaultSearchOptions_il.
    const il_search_slots slots = slots_of(as_index(index));
    return il_dispatch_intersect_2(&slots, IL_EMPTY_SLOT_LEAVES_RESULT, index, id1, id2, n,
                                   result);
}

int intersect_N_il(void* index, unsigned int* ids, unsigned int count, unsigned int* n,
                   unsigned int** result) {
    // The whole ids array of count entries is checked first, as in the two-list case.
    if (const int code = il_check_list_ids(IL_EMPTY_SLOT_LEAVES_RESULT, as_index(index)->nlists,
                                           ids, count, n, result))
        return code;
    const il_search_slots slots = slots_of(as_index(index));
    return il_dispatch_intersect_N(&slots, IL_EMPTY_SLOT_LEAVES_RESULT, index, ids, count, n,
                                   result);
}

}  // extern "C"
