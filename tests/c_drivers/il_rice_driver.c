/* A plain C driver of the Rice library: the il interface links from C. */
#include <stdio.h>
#include <string.h>

#include "il/interface.h"

/* Prints the library's text for the error code and gives exit status 1 for main to return. */
static int fail(const char* what, int code) {
    fprintf(stderr, "%s: %s\n", what, error_il(code));
    return 1;
}

int main(void) {
    /* Two lists over documents 0..9: {1,3,5,7} and {3,4,5}. */
    const unsigned words[] = {2, 9, 4, 1, 3, 5, 7, 3, 3, 4, 5};
    /* The words follow the layout the cilt test reads in source lists: the number of lists, the
       largest document id, then each list as its length followed by its ids. */
    const unsigned count = sizeof words / sizeof words[0];
    unsigned* source = Malloc(sizeof words);
    memcpy(source, words, sizeof words);

    void* index;
    int code = build_il(source, count, "filename=c_driver", &index);
    if (code) return fail("build_il", code);
    /* Saving, freeing and loading again makes the intersection run on an index read back from the
       c_driver files. */
    if ((code = save_il(index, "c_driver"))) return fail("save_il", code);
    free_il(index);
    if ((code = load_il("c_driver", &index))) return fail("load_il", code);

    setDefaultSearchOptions_il(index, "int2=merge; intn=merge");
    unsigned n = 0, *result = NULL;
    /* Lists 0 and 1 share only documents 3 and 5, so exactly those two must come back. */
    if ((code = intersect_2_il(index, 0, 1, &n, &result))) return fail("intersect_2_il", code);
    const int ok = n == 2 && result[0] == 3 && result[1] == 5;
    Free(result);
    free_il(index);
    printf("\nC driver: %s\n", ok ? "intersection correct" : "WRONG intersection");
    return ok ? 0 : 1;
}
