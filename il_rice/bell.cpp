// buildBell_il: a plot script of the average compressed size of a list
// against its length.
#include <vector>

#include "il/bell_plot.h"
#include "il_rice/il_rice.h"
#include "il_rice/rice_index.h"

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

    std::vector<il_bell_point> points;
    for (uint64_t len = 1; len <= maxLen; ++len)
        if (lists[len] != 0)
            points.push_back({static_cast<unsigned>(len), (bits_sum[len] / lists[len]) * 0.125});
    return il_write_bell_plot(filename, 5, points.data(), static_cast<unsigned>(points.size()));
}
