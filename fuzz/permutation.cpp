// static_permutation_mrrr::load on any bytes as a stream; a loaded
// permutation then answers pi and rev_pi for every position.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "succinct/static_permutation_mrrr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!stream) return 0;
    std::unique_ptr<static_permutation_mrrr> p(static_permutation_mrrr::load(stream));
    std::fclose(stream);
    if (!p) return 0;
    // A loaded stream holds n right after the tag, and n entries after it.
    unsigned int n = 0;
    std::memcpy(&n, data + 4, 4);
    for (unsigned int i = 0; i < n; ++i) {
        const unsigned int j = p->pi(i);
        if (p->rev_pi(j) != i) __builtin_trap();  // a loaded permutation must invert
    }
    p->size();
    return 0;
}
