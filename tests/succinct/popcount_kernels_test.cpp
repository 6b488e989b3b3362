// Both builds of the popcount loops, the byte-table one and the POPCNT one,
// give the brute-force answers whatever the processor picks at run time.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bit_vector_fixture.h"
#include "succinct/popcount_kernels.h"

namespace {

using namespace succinct_detail;

// Each entry bundles one build of the three routines, so both builds run through identical checks.
struct Kernels {
    const char* name;
    unsigned (*count)(const unsigned*, unsigned, unsigned, unsigned);
    unsigned (*rank)(const unsigned*, unsigned, const unsigned*, unsigned, FactorDivider, unsigned);
    unsigned (*find)(const unsigned*, unsigned, unsigned*, unsigned);
};

std::vector<Kernels> available() {
    std::vector<Kernels> k = {{"table", countWordsTable, rankTable, findWordTable}};
    // The POPCNT build is added only when the processor reports the instruction, so elsewhere only
    // the table build is tested.
    if (cpuHasPopcount) k.push_back({"popcnt", countWordsCpu, rankCpu, findWordCpu});
    return k;
}

TEST(FactorDivider, MatchesHardwareDivision) {
    std::mt19937 gen(3);
    std::vector<unsigned> factors = {1, 2, 3, 4, 5, 7, 20, 31, 32, 1000, 65537, (1u << 27) - 1};
    for (int i = 0; i < 50; ++i) factors.push_back(1 + gen() % (1u << 27));
    for (unsigned d : factors) {
        // The divider is built from inverseOf(d) and compared with plain division at 0, around d
        // and at the top of the 32-bit range, for d up to 2^27.
        const FactorDivider divider{FactorDivider::inverseOf(d)};
        for (unsigned a : {0u, 1u, d - 1, d, d + 1, 0x7fffffffu, 0xfffffffeu, 0xffffffffu})
            ASSERT_EQ(divider.divide(a), a / d) << a << " / " << d;
        for (int j = 0; j < 2000; ++j) {
            const unsigned a = gen();
            ASSERT_EQ(divider.divide(a), a / d) << a << " / " << d;
        }
    }
}

TEST(PopcountKernels, AgreeWithBruteForce) {
    for (const Kernels& k : available()) {
        for (unsigned factor : {1u, 3u, 4u, 20u}) {
            for (unsigned n : {31u, 64u, 1000u, 2017u}) {
                SCOPED_TRACE(::testing::Message() << k.name << " factor " << factor << " n " << n);
                const RandomBits ref(n, 0.5, n + factor);
                std::vector<unsigned> words(n / 32 + 1);
                for (unsigned i = 0; i < n; ++i)
                    if (ref.bits[i]) words[i / 32] |= 1u << (i % 32);
                const unsigned wordCount = words.size();
                // prefix[p] counts the set bits in [0, p). The rank kernel must return exactly
                // this for every p from 1 to n.
                std::vector<unsigned> prefix(n + 1, 0);  // set bits in [0, p)
                for (unsigned i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + ref.bits[i];

                std::vector<unsigned> dir(n / (32 * factor) + 1);
                // dir[s] is the count before superblock s of 32*factor bits; for example, with
                // factor 3, dir[1] is prefix[96].
                for (unsigned s = 0; s < dir.size(); ++s) dir[s] = prefix[s * factor * 32];
                for (unsigned p = 1; p <= n; ++p)
                    ASSERT_EQ(k.rank(words.data(), wordCount, dir.data(), factor,
                                     {FactorDivider::inverseOf(factor)}, p),
                              prefix[p])
                        << p;

                // A range running past the end of the words is clipped, so it still counts every
                // set bit. A range starting at the end, or an empty one, gives 0.
                EXPECT_EQ(k.count(words.data(), wordCount, 0, wordCount + 7), prefix[n]);
                EXPECT_EQ(k.count(words.data(), wordCount, wordCount, 3), 0u);
                EXPECT_EQ(k.count(words.data(), wordCount, 1, 0), 0u);

                unsigned w = 0;
                if (prefix[n] > 0) {  // the last set bit
                    // Asked for the last set bit, find moves w to the word holding it and returns
                    // its rank within that word. No set bits may lie after word w.
                    const unsigned inWord = k.find(words.data(), wordCount, &w, prefix[n]);
                    EXPECT_EQ(inWord, prefix[n] - prefix[w * 32]);
                    EXPECT_EQ(prefix[std::min(n, w * 32 + 32)], prefix[n]);
                }
                w = 0;
                // Asking for one more set bit than exist returns 0.
                EXPECT_EQ(k.find(words.data(), wordCount, &w, prefix[n] + 1), 0u);
            }
        }
    }
}

}  // namespace
