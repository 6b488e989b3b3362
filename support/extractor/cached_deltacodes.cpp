/*
 * Builds the extraction aids once the DeltaCodes base exists: the total S(n), scratch room for the
 * kept intervals, and the guide from position buckets to samples.
 */
#include "support/extractor/cached_deltacodes.h"

CachedDeltaCodes::CachedDeltaCodes(unsigned int* values, unsigned int n, unsigned int sampling)
    : DeltaCodes(values, n, sampling), total(sampled_sum[n / sampling]) {
    // S(n): the last sample's sum plus the values after it.
    for (unsigned int j = n / sampling * sampling; j < n; j++) total += values[j];
    if (sampling <= kMaxKeptSampling) keptSums.assign(size_t(kKept) * sampling, 0);

    const unsigned int samples = n / sampling + 1;
    while ((uint64_t(total) >> guideShift) > samples) guideShift++;
    const unsigned int last = (total >> guideShift) + 1;
    guide.resize(size_t(last) + 1);
    unsigned int k = 0;
    for (unsigned int g = 0; g <= last; g++) {
        const uint64_t reach = uint64_t(g) << guideShift;
        while (k < samples && sampled_sum[k] < reach) k++;
        guide[g] = k;
    }
}
