// DeltaCodes over the phrase lengths with two aids for extraction:
// - the prefix sums of a few recently decoded sample intervals: an
//   extraction asks rank_select and select about positions close to one
//   another, in the range being extracted and in the few source regions it
//   copies from, and a query that falls into a kept interval is answered
//   without a search or decoding;
// - a guide from text positions to samples, about one 32-bit entry per
//   sample, that narrows the search for the sample before a position to the
//   few samples around it.
//
// Answers are those of DeltaCodes for every argument.  The kept intervals are
// scratch state of one caller: an object serves one caller at a time.
#ifndef SUPPORT_EXTRACTOR_CACHED_DELTACODES_H
#define SUPPORT_EXTRACTOR_CACHED_DELTACODES_H

#include <algorithm>
#include <vector>

#include "succinct/delta_code.h"
#include "succinct/deltacodes.h"
#include "succinct/packed_fields.h"

class CachedDeltaCodes : public DeltaCodes {
public:
    // As DeltaCodes.  Intervals are kept when sampling <= kMaxKeptSampling.
    // The guide is not counted by size().
    CachedDeltaCodes(unsigned int* values, unsigned int n, unsigned int sampling);

    // DeltaCodes::rank_select and select, from a kept interval when one holds
    // the answer.
    unsigned int rank_select(unsigned int a, unsigned int* out) {
        const unsigned int c = a + 1;  // the pieces k with S(k) <= c end at or before a
        if (c == 0 || c > total || keptSums.empty()) return DeltaCodes::rank_select(a, out);
        Interval* in = holding(c);
        if (in == nullptr) {
            const unsigned int k = firstSampleReaching(c);
            if (k <= n / sampling && sampled_sum[k] == c) {
                *out = a;
                return k * sampling;
            }
            in = keep(k - 1);
        }
        unsigned int* sums = sumsOf(in);
        unsigned int i = 0;
        while (i < in->decoded && sums[i] < c) i++;
        if (i == in->decoded) {  // decode on, up to the piece that reaches c
            unsigned int position = in->position, sum = i == 0 ? in->low : sums[i - 1];
            do {
                sum += delta::decode(codes, &position);
                sums[i++] = sum;
            } while (sum < c);
            in->decoded = i--;
            in->position = position;
        }
        const unsigned int first = in->block * sampling;
        if (sums[i] == c) {
            *out = a;
            return first + i + 1;
        }
        *out = (i == 0 ? in->low : sums[i - 1]) - 1;
        return first + i;
    }

    unsigned int select(unsigned int i) {
        if (i > n) i = n;
        const unsigned int r = i % sampling;
        if (r == 0 || keptSums.empty()) return r == 0 ? sampled_sum[i / sampling] - 1 : DeltaCodes::select(i);
        Interval* in = ofBlock(i / sampling);
        unsigned int* sums = sumsOf(in);
        if (in->decoded < r) {
            unsigned int position = in->position, sum = in->decoded == 0 ? in->low : sums[in->decoded - 1];
            for (unsigned int j = in->decoded; j < r; j++) sums[j] = sum += delta::decode(codes, &position);
            in->decoded = r;
            in->position = position;
        }
        return sums[r - 1] - 1;
    }

    static constexpr unsigned int kMaxKeptSampling = 1 << 16;

    // Bytes of the guide.
    size_t guideBytes() const { return guide.size() * sizeof(unsigned int); }

private:
    static constexpr unsigned int kKept = 2;

    // Sample interval `block`: the pieces block * sampling onwards, count of
    // them, covering the sums low + 1 .. high; the first `decoded` prefix
    // sums are in keptSums, and the next code starts at `position`.
    struct Interval {
        unsigned int block = 0xFFFFFFFFu;
        unsigned int low = 0, high = 0;
        unsigned int count = 0, decoded = 0, position = 0;
    };

    // The first sample k with sampled_sum[k] >= c (n / sampling + 1 when
    // there is none), searched between the guide entries around c.
    unsigned int firstSampleReaching(unsigned int c) const {
        const unsigned int g = c >> guideShift;
        const unsigned int* from = sampled_sum + guide[g];
        const unsigned int* to = sampled_sum + std::min(guide[g + 1] + 1, n / sampling + 1);
        return unsigned(std::lower_bound(from, to, c) - sampled_sum);
    }

    unsigned int* sumsOf(Interval* in) { return &keptSums[size_t(in - kept) * sampling]; }

    Interval* holding(unsigned int c) {
        for (Interval& in : kept)
            if (in.low < c && c <= in.high) return &in;
        return nullptr;
    }

    Interval* ofBlock(unsigned int block) {
        for (Interval& in : kept)
            if (in.block == block) return &in;
        return keep(block);
    }

    // Takes the place of the interval kept longest.
    Interval* keep(unsigned int block) {
        Interval* in = &kept[nextKept];
        nextKept = (nextKept + 1) % kKept;
        in->block = block;
        in->low = sampled_sum[block];
        in->count = std::min(sampling, n - block * sampling);
        in->high = block + 1 <= n / sampling ? sampled_sum[block + 1] : total;
        in->decoded = 0;
        in->position = packed::get(sampled_pointer, block, sampled_pointer_bits);
        return in;
    }

    unsigned int total;  // S(n)
    // guide[g]: the first sample whose sum reaches g << guideShift, for
    // g = 0 .. (total >> guideShift) + 1; about one entry per sample.
    std::vector<unsigned int> guide;
    unsigned int guideShift = 0;
    Interval kept[kKept];
    unsigned int nextKept = 0;
    std::vector<unsigned int> keptSums;  // kKept * sampling
};

#endif
