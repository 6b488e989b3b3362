/* A plain C driver of the suffix-array index: its functions link from C. */
#include <stdio.h>
#include <stdlib.h>

#include "sa_index/SAu.h"

int main(void) {
    unsigned char text[] = "abracadabra";
    void* index;
    int code = build_index(text, 11, NULL, &index);
    if (code) {
        fprintf(stderr, "build_index: %s\n", error_index(code));
        return 1;
    }
    unsigned long* occ = NULL;
    unsigned long numocc = 0;
    code = locate(index, (const unsigned char*)"abra", 4, &occ, &numocc);
    const int ok = code == 0 && numocc == 2 && occ[0] == 7 && occ[1] == 0;
    free(occ);
    free_index(index);
    printf("C driver: %s\n", ok ? "locate correct" : "WRONG locate");
    return ok ? 0 : 1;
}
