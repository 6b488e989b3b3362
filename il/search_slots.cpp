/*
 * Fills an index's three search-function slots from an options string and calls through them.
 * il_install_search_functions empties the slots, splits the options into tokens and hands each
 * known key/value pair to install, which looks the value up by name in the caller's catalog. The
 * dispatch functions then call the installed intersect function, or report an empty slot under a
 * caller-chosen policy for *n and *result. il_check_list_ids applies the same policy to an id out
 * of range.
 */
#include "il/search_slots.h"

#include <cstdio>
#include <cstring>

#include "il/interface.h"
#include "il/parameters.h"
#include "support/memory_bits.h"

namespace {

enum Key { INT2, INTN, FSEARCH };
const char* const kKeys[] = {"int2", "intn", "fsearch"};

struct Installation {
    il_search_slots* slots;
    const il_search_catalog* catalog;
};

template <class Table>
const Table* find(const Table* table, const char* name) {
    // A null table matches nothing, and the scan ends at the entry whose name is null; with
    // duplicate names the first entry wins.
    for (; table && table->name; ++table)
        if (std::strcmp(table->name, name) == 0) return table;
    return nullptr;
}

void install(int key, const char* value, void* context) {
    auto* in = static_cast<Installation*>(context);
    // A value the library does not know consumes the pair and installs nothing.
    switch (key) {
        case INT2:
            if (auto* f = find(in->catalog->int2, value)) in->slots->defaultIntersect2 = f->fn;
            break;
        case INTN:
            if (auto* f = find(in->catalog->intn, value)) in->slots->defaultIntersectN = f->fn;
            break;
        case FSEARCH:
            if (auto* f = find(in->catalog->fsearch, value)) in->slots->fsearch = f->fn;
            break;
    }
}

template <class Call>
int finish_dispatch(Call call, unsigned int* n, unsigned int** result) {
    // A nonzero code from the installed function is passed on as is, with *n and *result left as
    // that function set them.
    const int code = call();
    if (code != 0) return code;
    // A successful call that finds nothing still leaves a block, so it is released here; for
    // example *n == 0 with a block gives 0, *n == 0 and *result == nullptr.
    if (*n == 0) {
        Free(*result);
        *result = nullptr;
    }
    return 0;
}

}  // namespace

extern "C" {

int il_install_search_functions(il_search_slots* slots, const char* options,
                                const il_search_catalog* catalog) {
    // Emptied before parsing, so each call replaces the earlier settings instead of merging with
    // them: a key not named stays null.
    slots->fsearch = nullptr;
    slots->defaultIntersect2 = nullptr;
    slots->defaultIntersectN = nullptr;
    if (options != nullptr) {
        int ntokens;
        char** tokens;
        parse_parameters(options, IL_PARAMETER_DELIMITERS, &ntokens, &tokens);
        Installation in{slots, catalog};
        // With no fsearch table only the first two keys of kKeys are scanned, so "fsearch" is not
        // a key that this catalog accepts.
        const int nkeys = catalog->fsearch ? 3 : 2;
        il_scan_pairs(ntokens, tokens, kKeys, nkeys, install, &in);
        free_parameters(ntokens, tokens);
    }
    // Printed on every call, including a null options string.
    std::fprintf(stderr, "\n ** Call to setDefaultSearchOptions_il: \"%s\"\n",
                 options ? options : "(null)");
    return 0;
}

int il_dispatch_intersect_2(const il_search_slots* slots, il_empty_slot_policy policy,
                            void* index, unsigned int id1, unsigned int id2, unsigned int* n,
                            unsigned int** result) {
    if (slots->defaultIntersect2 == nullptr) {
        // Under IL_EMPTY_SLOT_LEAVES_RESULT the caller's *n and *result stay as they were.
        if (policy == IL_EMPTY_SLOT_CLEARS_RESULT) {
            *n = 0;
            *result = nullptr;
        }
        return 40;
    }
    return finish_dispatch(
        [&] { return slots->defaultIntersect2(index, id1, id2, n, result); }, n, result);
}

int il_dispatch_intersect_N(const il_search_slots* slots, il_empty_slot_policy policy,
                            void* index, unsigned int* ids, unsigned int count, unsigned int* n,
                            unsigned int** result) {
    if (slots->defaultIntersectN == nullptr) {
        if (policy == IL_EMPTY_SLOT_CLEARS_RESULT) {
            *n = 0;
            *result = nullptr;
        }
        return 41;
    }
    return finish_dispatch(
        [&] { return slots->defaultIntersectN(index, ids, count, n, result); }, n, result);
}

int il_check_list_ids(il_empty_slot_policy policy, unsigned int nlists, const unsigned int* ids,
                      unsigned int count, unsigned int* n, unsigned int** result) {
    // Stops at the first id that is too large; for example nlists 5 and ids {2, 5} fail at k == 1,
    // and count 0 always passes.
    for (unsigned int k = 0; k < count; ++k) {
        if (ids[k] >= nlists) {
            if (policy == IL_EMPTY_SLOT_CLEARS_RESULT) {
                *n = 0;
                *result = nullptr;
            }
            return IL_ERR_LIST_ID_RANGE;
        }
    }
    return 0;
}

}  // extern "C"
