// buildBell_il: a plot script of the average compressed size of a list
// against its length.
#include <cstdio>
#include <vector>

#include "il_rice/il_rice.h"
#include "il_rice/rice_index.h"

namespace {

constexpr int kCannotCreateFiles = 20;

}  // namespace

extern "C" int buildBell_il(void* index, char const* filename) {
    const auto* ix = static_cast<const RiceIndex*>(index);
    unsigned int maxLen = 0;
    maxSizePosting_il(index, &maxLen);

    // Per length: how many lists, and their code bits summed (32-bit).
    std::vector<uint32_t> lists(maxLen + 1ull, 0), bits_sum(maxLen + 1ull, 0);
    // A list's size is measured by stepping over its codes as extraction does.
    std::vector<uint32_t> scratch(maxLen);
    for (uint32_t i = 0; i < ix->nlists; ++i) {
        const uint32_t len = ix->lenList[i];
        if (len == 0) continue;
        uint64_t end;
        rice_decode_list(ix, i, scratch.data(), &end);
        ++lists[len];
        bits_sum[len] += static_cast<uint32_t>(end - ix->occs[i]);
    }

    FILE* plot = std::fopen(filename, "w");
    if (plot == nullptr) return kCannotCreateFiles;
    int k = 1;
    for (uint64_t len = 1; len <= maxLen; ++len) {
        if (lists[len] == 0) continue;
        const double average_bytes = (bits_sum[len] / lists[len]) * 0.125;
        std::fprintf(plot, "\ngx(%d)=%d;", k, static_cast<unsigned>(len));
        std::fprintf(plot, "\ngy(%d)=%f;", k, average_bytes);
        ++k;
    }
    std::fprintf(plot, "\nfigure(5);");
    std::fprintf(plot, "\nplot(gx,gy);");
    std::fprintf(plot, "xlabel('len of original list');");
    std::fprintf(plot, "ylabel('len of compressed list (bytes)');");
    std::fclose(plot);
    return 0;
}
