// Links the byte-code library from C++: its word count and sizes are 32-bit
// (il_ulong is unsigned int when IL_32BIT_BUILD is defined, which the
// package and the pkg-config file do).
#include <cstdio>
#include <type_traits>
#include <vector>

#include "il/interface.h"

static_assert(std::is_same<il_ulong, unsigned int>::value, "the byte-code library takes 32-bit sizes");

int main() {
    const std::vector<unsigned> lists = {2, 9, 4, 1, 3, 5, 7, 3, 3, 4, 5};
    auto* source = static_cast<unsigned*>(Malloc(lists.size() * sizeof(unsigned)));
    std::copy(lists.begin(), lists.end(), source);
    void* index;
    il_ulong words = static_cast<il_ulong>(lists.size());
    int code = build_il(source, words, const_cast<char*>("filename=unused"), &index);
    if (code != 0) return std::fprintf(stderr, "build_il: %s\n", error_il(code)), 1;
    setDefaultSearchOptions_il(index, const_cast<char*>("int2=merge; intn=merge"));
    unsigned n, *result;
    code = intersect_2_il(index, 0, 1, &n, &result);
    if (code != 0) return std::fprintf(stderr, "intersect_2_il: %s\n", error_il(code)), 1;
    il_ulong bytes = 0;
    size_il(index, &bytes);
    std::printf("common:");
    for (unsigned k = 0; k < n; ++k) std::printf(" %u", result[k]);
    std::printf("\n");
    Free(result);
    free_il(index);
    return 0;
}
