// The source-lists reader on any words, and a Rice build over what it
// accepts (the build decodes every list back and compares it).
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_files.h"
#include "il/interface.h"
#include "il/source_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t words = size / 4;
    auto* source = static_cast<unsigned int*>(Malloc(4 * words));
    if (words) std::memcpy(source, data, 4 * words);
    il_source_lists lists;
    if (il_read_source_lists(source, words, 1, &lists) == 0) il_free_source_lists(&lists);
    void* index = nullptr;
    if (build_il(source, words, nullptr, &index) == 0) {  // takes over the source
        setDefaultSearchOptions_il(index, const_cast<char*>("int2=merge intn=merge"));
        unsigned int n = 0, *result = nullptr;
        if (intersect_2_il(index, 0, 1, &n, &result) == 0) Free(result);
        free_il(index);
    }
    return 0;
}
