// rank and select on a 2^27-bit vector of density 0.5 and 0.01:
// BitRankW32Int against sdsl's rank_support_v and select_support_mcl.
// Factor 20 is what the Re-Pair postings use (directory 5% of the vector);
// factor 4 spends the same 25% on its directory as rank_support_v.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "succinct/bitrankw32int.h"

#ifdef WITH_SDSL
#include <sdsl/bit_vectors.hpp>
#endif

namespace {

// 2^27 bits fill 2^22 words of 32 bits, so `words` below holds 4,194,305 entries.
const unsigned kBits = 1u << 27;
const unsigned kQueries = 1u << 20;  // a power of two, cycled through

// One random bit vector with every structure built over it and the query arguments drawn once, so
// the timed loops only index into ready arrays.
struct Vector {
    std::vector<unsigned> words;
    unsigned ones = 0;
    std::unique_ptr<BitRankW32Int> rank20, rank4;
    std::vector<unsigned> positions, selects;
#ifdef WITH_SDSL
    sdsl::bit_vector sdslBits;
    sdsl::rank_support_v<> sdslRank;
    sdsl::select_support_mcl<> sdslSelect;
#endif

    // `words` starts zero-filled, so the loop only has to OR in the set bits.
    explicit Vector(double density) : words(kBits / 32 + 1) {
        std::mt19937_64 gen(42);
        std::bernoulli_distribution coin(density);
        for (unsigned i = 0; i < kBits; ++i)
            if (coin(gen)) {
                // Bit i lives in word i / 32 at position i % 32; for example, i = 70 sets bit 6 of
                // word 2.
                words[i / 32] |= 1u << (i % 32);
                ++ones;
            }
        // Both structures are built over the same `words.data()` and differ only in the factor
        // argument.
        rank20.reset(new BitRankW32Int(words.data(), kBits, false, 20));
        rank4.reset(new BitRankW32Int(words.data(), kBits, false, 4));
        // Select arguments run from 1 to `ones`, counting set bits from one; positions cover every
        // bit index.
        std::uniform_int_distribution<unsigned> pos(0, kBits - 1), nth(1, ones);
        for (unsigned q = 0; q < kQueries; ++q) {
            positions.push_back(pos(gen));
            selects.push_back(nth(gen));
        }
#ifdef WITH_SDSL
        sdslBits = sdsl::bit_vector(kBits, 0);
        // Copies the bits one at a time into sdsl's own vector, in the same order, so both
        // libraries answer over identical data.
        for (unsigned i = 0; i < kBits; ++i) sdslBits[i] = (words[i / 32] >> (i % 32)) & 1u;
        // The supports are given a pointer to `sdslBits`; it stays valid because each Vector is a
        // function-local static that is never moved.
        sdslRank = sdsl::rank_support_v<>(&sdslBits);
        sdslSelect = sdsl::select_support_mcl<>(&sdslBits);
#endif
    }
};

Vector& vectorOf(int percent) {
    // Both vectors are built on the first call, which happens before any timed loop starts.
    static Vector half(0.5), sparse(0.01);
    // Any percent other than 50 selects the 1% vector.
    return percent == 50 ? half : sparse;
}

// Arguments: density in percent, factor.
BitRankW32Int& rankOf(const benchmark::State& state) {
    Vector& v = vectorOf(state.range(0));
    // Any factor other than 4 selects `rank20`.
    return state.range(1) == 4 ? *v.rank4 : *v.rank20;
}

void BM_BitRankRank(benchmark::State& state) {
    Vector& v = vectorOf(state.range(0));
    BitRankW32Int& b = rankOf(state);
    unsigned k = 0, sum = 0;
    // Summing keeps each result live; the mask wraps k, so k = 1,048,579 reads position 3.
    for (auto _ : state) sum += b.rank(v.positions[k++ & (kQueries - 1)]);
    benchmark::DoNotOptimize(sum);
}

void BM_BitRankSelect(benchmark::State& state) {
    Vector& v = vectorOf(state.range(0));
    BitRankW32Int& b = rankOf(state);
    unsigned k = 0, sum = 0;
    for (auto _ : state) sum += b.select(v.selects[k++ & (kQueries - 1)]);
    benchmark::DoNotOptimize(sum);
}

// ArgsProduct makes four runs: densities 50 and 1, each with factors 20 and 4.
BENCHMARK(BM_BitRankRank)->ArgsProduct({{50, 1}, {20, 4}});
BENCHMARK(BM_BitRankSelect)->ArgsProduct({{50, 1}, {20, 4}});

#ifdef WITH_SDSL
// sdsl's rank counts [0, i), ours [0, i]: ask for i + 1 to count the same bits.
void BM_SdslRankV(benchmark::State& state) {
    Vector& v = vectorOf(state.range(0));
    unsigned k = 0;
    unsigned long sum = 0;
    for (auto _ : state) sum += v.sdslRank.rank(v.positions[k++ & (kQueries - 1)] + 1);
    benchmark::DoNotOptimize(sum);
}

void BM_SdslSelectMcl(benchmark::State& state) {
    Vector& v = vectorOf(state.range(0));
    unsigned k = 0;
    unsigned long sum = 0;
    for (auto _ : state) sum += v.sdslSelect.select(v.selects[k++ & (kQueries - 1)]);
    benchmark::DoNotOptimize(sum);
}

// The sdsl runs take only the density, since each has a single structure per vector.
BENCHMARK(BM_SdslRankV)->Arg(50)->Arg(1);
BENCHMARK(BM_SdslSelectMcl)->Arg(50)->Arg(1);
#endif

}  // namespace

BENCHMARK_MAIN();
