// load_il of one inverted-list library (linked in by the build: the Rice or
// the byte-code library) on any bytes as the index file; a loaded index is
// then queried: every list extracted both ways, every two-list intersection
// the library has over neighbouring lists, and an N-list one.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "il/interface.h"

#ifndef INDEX_SUFFIX
#error "INDEX_SUFFIX names the library's index file suffix"
#endif

namespace {

const char* const kOptions[] = {"int2=merge intn=merge", "int2=svs fsearch=seqM",
                                "int2=svs fsearch=unc"};

void query(void* index) {
    unsigned int maxlen = 0;
    maxSizePosting_il(index, &maxlen);
    std::vector<unsigned int> lengths;
    for (unsigned int id = 0;; ++id) {
        unsigned int len = 0;
        if (lenlist(index, id, &len) != 0) break;  // past the last list
        lengths.push_back(len);
    }
    std::vector<unsigned int> buffer;
    for (unsigned int id = 0; id < lengths.size(); ++id) {
        if (lengths[id] > fuzz::kMaxExtractedIds) continue;
        unsigned int* list = nullptr;
        unsigned int n = 0;
        extractList_il(index, id, &list, &n);
        Free(list);
        buffer.assign(lengths[id] + 1ul, 0);
        extractListNoMalloc_il(index, id, buffer.data(), &n);
    }
    for (const char* options : kOptions) {
        setDefaultSearchOptions_il(index, const_cast<char*>(options));
        for (unsigned int id = 0; id + 1 < lengths.size() && id < 16; ++id) {
            if (lengths[id] > fuzz::kMaxExtractedIds || lengths[id + 1] > fuzz::kMaxExtractedIds)
                continue;
            unsigned int n = 0, *result = nullptr;
            if (intersect_2_il(index, id, id + 1, &n, &result) == 0) Free(result);
            unsigned int ids[] = {id + 1, id, 0};
            result = nullptr;
            if (lengths[0] <= fuzz::kMaxExtractedIds &&
                intersect_N_il(index, ids, 3, &n, &result) == 0)
                Free(result);
        }
    }
    unsigned int n = 0, *result = nullptr;
    unsigned int far = static_cast<unsigned int>(lengths.size());
    intersect_2_il(index, 0, far, &n, &result);  // refused, not followed
    il_ulong bytes = 0;
    size_il(index, &bytes);
    size_il_uncompressed(index, &bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_file(std::string("input") + INDEX_SUFFIX, data, size);
    const std::string base = fuzz::scratch() + "input";
    void* index = nullptr;
    if (load_il(const_cast<char*>(base.c_str()), &index) == 0 && index) {
        query(index);
        free_il(index);
    }
    return 0;
}
