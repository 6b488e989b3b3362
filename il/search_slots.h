/* The search-function slots of an index handle, how a search-options string
 * fills them, and the dispatch of intersect_2_il / intersect_N_il. */
#ifndef IL_SEARCH_SLOTS_H
#define IL_SEARCH_SLOTS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*il_intersect2_fn)(void* index, unsigned int id1, unsigned int id2, unsigned int* n,
                                unsigned int** result);
typedef int (*il_intersectN_fn)(void* index, unsigned int* ids, unsigned int count,
                                unsigned int* n, unsigned int** result);
typedef int (*il_fsearch_fn)(void* index, unsigned int id, unsigned int x);

typedef struct il_search_slots {
    il_fsearch_fn fsearch;
    il_intersect2_fn defaultIntersect2;
    il_intersectN_fn defaultIntersectN;
} il_search_slots;

/* The values a library accepts for each key; each table ends with a NULL
 * name.  A NULL fsearch table means the library does not know "fsearch". */
typedef struct il_named_intersect2 { const char* name; il_intersect2_fn fn; } il_named_intersect2;
typedef struct il_named_intersectN { const char* name; il_intersectN_fn fn; } il_named_intersectN;
typedef struct il_named_fsearch { const char* name; il_fsearch_fn fn; } il_named_fsearch;

typedef struct il_search_catalog {
    const il_named_intersect2* int2;
    const il_named_intersectN* intn;
    const il_named_fsearch* fsearch;
} il_search_catalog;

/* The common body of setDefaultSearchOptions_il: empties every slot, fills
 * the slots that `options` (may be NULL) names with values of the catalog,
 * prints the trace line on stderr.  Returns 0. */
int il_install_search_functions(il_search_slots* slots, const char* options,
                                const il_search_catalog* catalog);

/* What the dispatch does with *n and *result when the slot is empty. */
typedef enum { IL_EMPTY_SLOT_LEAVES_RESULT, IL_EMPTY_SLOT_CLEARS_RESULT } il_empty_slot_policy;

/* Calls the installed function; 40 / 41 when the slot is empty.  A
 * successful call with no common id releases the block and sets *result to
 * NULL. */
int il_dispatch_intersect_2(const il_search_slots* slots, il_empty_slot_policy policy,
                            void* index, unsigned int id1, unsigned int id2, unsigned int* n,
                            unsigned int** result);
int il_dispatch_intersect_N(const il_search_slots* slots, il_empty_slot_policy policy,
                            void* index, unsigned int* ids, unsigned int count, unsigned int* n,
                            unsigned int** result);

/* The list-id check every intersection makes before its dispatch: 0 when
 * all `count` ids are below nlists, else IL_ERR_LIST_ID_RANGE, with *n and
 * *result treated as for an empty slot. */
int il_check_list_ids(il_empty_slot_policy policy, unsigned int nlists, const unsigned int* ids,
                      unsigned int count, unsigned int* n, unsigned int** result);

#ifdef __cplusplus
}
#endif

#endif
