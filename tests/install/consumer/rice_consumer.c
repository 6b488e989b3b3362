/* Links the Rice library from plain C: two lists, one intersection. */
#include <stdio.h>

#include "il/interface.h"

int main(void) {
    /* numLists, largest id, then length and ids of each list */
    const unsigned lists[] = {2, 9, 4, 1, 3, 5, 7, 3, 3, 4, 5};
    const unsigned words = sizeof lists / sizeof lists[0];
    unsigned* source = Malloc(sizeof lists); /* the library takes it over */
    for (unsigned k = 0; k < words; ++k) source[k] = lists[k];
    void* index;
    int code = build_il(source, words, "filename=unused", &index);
    if (code != 0) return fprintf(stderr, "build_il: %s\n", error_il(code)), 1;
    setDefaultSearchOptions_il(index, "int2=merge; intn=merge");
    unsigned n, *result;
    code = intersect_2_il(index, 0, 1, &n, &result);
    if (code != 0) return fprintf(stderr, "intersect_2_il: %s\n", error_il(code)), 1;
    printf("common:");
    for (unsigned k = 0; k < n; ++k) printf(" %u", result[k]);
    printf("\n");
    Free(result);
    free_il(index);
    return 0;
}
