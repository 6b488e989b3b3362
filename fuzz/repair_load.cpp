// The six files of a Re-Pair index (one input cut by fuzz::split_files, in
// the order of kSuffixes) loaded through RepairPost::tryLoad, the loader
// that load_il runs but reporting a refusal instead of ending the process.
// A loaded index is then queried through the il functions: every list
// extracted, and intersections of neighbouring lists with every search
// option; lists kept as bitmaps are also merged together.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "il/interface.h"
#include "il_repair/repair_handle.h"

namespace {

const char* const kSuffixes[] = {".const", ".crp", ".cdict", ".ptr.ulongs", ".lens", ".bitmappost"};
const char* const kOptions[] = {"int2=svs intn=skip", "int2=skip intn=skip", "int2=merge"};

void query(void* index, RepairPost& post) {
    const unsigned int lists = post.numberOfLists();
    auto fits = [&](unsigned int id) { return post.lengthOf(id + 1) <= fuzz::kMaxExtractedIds; };
    std::vector<unsigned int> bitmapIds;
    for (unsigned int id = 0; id < lists; ++id) {
        if (!fits(id)) continue;
        unsigned int* list = nullptr;
        unsigned int n = 0;
        if (extractList_il(index, id, &list, &n) == 0) std::free(list);
        if (post.shouldUseBitmap(id + 1)) bitmapIds.push_back(id + 1);
        post.lenListBits(id + 1);
    }
    for (const char* options : kOptions) {
        setDefaultSearchOptions_il(index, const_cast<char*>(options));
        for (unsigned int id = 0; id + 1 < lists && id < 16; ++id) {
            if (!fits(id) || !fits(id + 1)) continue;
            unsigned int n = 0, *result = nullptr;
            if (intersect_2_il(index, id, id + 1, &n, &result) == 0) std::free(result);
            if (intersect_2_il(index, id + 1, id, &n, &result) == 0) std::free(result);
            unsigned int ids[] = {id + 1, id, 0};
            result = nullptr;
            if (fits(0) && intersect_N_il(index, ids, 3, &n, &result) == 0) std::free(result);
        }
    }
    if (!bitmapIds.empty()) {
        unsigned int n = 0, *result = nullptr;
        post.mergeNBitmap(bitmapIds.data(), static_cast<unsigned int>(bitmapIds.size()), &n, &result);
        std::free(result);
    }
    unsigned int n = 0, *result = nullptr;
    intersect_2_il(index, 0, lists, &n, &result);  // refused, not followed
    post.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> files = fuzz::split_files(data, size, 6);
    for (size_t k = 0; k < files.size(); ++k)
        fuzz::write_file(std::string("input") + kSuffixes[k],
                         reinterpret_cast<const uint8_t*>(files[k].data()), files[k].size());
    std::string base = fuzz::scratch() + "input";
    RepairPost* post = RepairPost::tryLoad(&base[0], nullptr);
    if (post == nullptr) return 0;
    RepairHandle* handle = repair_new_handle();
    handle->post = post;
    query(handle, *post);
    free_il(handle);
    return 0;
}
