/*
 * Checks that CachedDeltaCodes gives the same answers as DeltaCodes built over the same lengths.
 * It covers every position up to three past the total, plus 0xFFFFFFFF, and select indices up to n
 * + 1, at samplings from 1 to one larger than any n.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "support/extractor/cached_deltacodes.h"
#include "tests/support/capture_output.h"

namespace {

// Every query, in an order that jumps between intervals as an extraction
// does, against the plain structure over the same values.
TEST(CachedDeltaCodes, AnswersAsDeltaCodesInAnyOrder) {
    std::mt19937 rng(5);
    // 70000 exceeds every n, so that sampling leaves a single sampled interval; n = 0 checks the
    // structures with no values at all.
    for (unsigned int sampling : {1u, 3u, 16u, 70000u}) {
        for (unsigned int n : {0u, 1u, 47u, 48u, 300u}) {
            std::vector<unsigned int> values(n);
            // Most values are 1 to 3, and about one in eight is up to 300, so interval sizes vary
            // widely.
            for (unsigned int& v : values) v = rng() % 8 == 0 ? 1 + rng() % 300 : 1 + rng() % 3;
            DeltaCodes* plain = nullptr;
            CachedDeltaCodes* cached = nullptr;
            capture_output([&] {
                plain = new DeltaCodes(values.data(), n, sampling);
                cached = new CachedDeltaCodes(values.data(), n, sampling);
            });
            unsigned int total = 0;
            for (unsigned int v : values) total += v;

            std::vector<unsigned int> positions;
            // Positions from total to total + 2 lie past the last interval, which checks answers
            // beyond the end.
            for (unsigned int a = 0; a < total + 3; a++) positions.push_back(a);
            positions.push_back(0xFFFFFFFFu);
            std::shuffle(positions.begin(), positions.end(), rng);
            for (unsigned int a : positions) {
                // The outputs start different, so matching outputs cannot come from both calls
                // leaving them untouched.
                unsigned int plainOut = 1, cachedOut = 2;
                ASSERT_EQ(cached->rank_select(a, &cachedOut), plain->rank_select(a, &plainOut))
                    << "sampling " << sampling << " n " << n << " a " << a;
                ASSERT_EQ(cachedOut, plainOut) << "sampling " << sampling << " n " << n << " a " << a;
                // i runs to n + 1, one index past the last value.
                const unsigned int i = rng() % (n + 2);
                ASSERT_EQ(cached->select(i), plain->select(i)) << "sampling " << sampling << " n " << n << " i " << i;
            }
            delete plain;
            delete cached;
        }
    }
}

}  // namespace
