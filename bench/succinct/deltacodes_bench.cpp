// DeltaCodes select and rank_select over 10^6 piece lengths (mostly short,
// as LZ phrases are), for samplings 16, 32 and 64.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "succinct/deltacodes.h"

namespace {

const unsigned kValues = 1000000;
const unsigned kQueries = 1u << 20;

struct Sequence {
    std::unique_ptr<DeltaCodes> codes;
    std::vector<unsigned> indexes, positions;
    explicit Sequence(unsigned sampling) {
        std::mt19937 gen(3);
        // Adding 1 to a geometric draw with p = 0.1 gives lengths of at least 1, averaging 10.
        std::geometric_distribution<unsigned> length(0.1);
        std::vector<unsigned> values(kValues);
        unsigned long long total = 0;
        // `total` is the summed length, the span that rank_select positions are drawn from.
        for (auto& v : values) total += v = length(gen) + 1;
        codes.reset(new DeltaCodes(values.data(), kValues, sampling));
        // Indexes include kValues itself, one past the last piece; positions run from 0 to total −
        // 1.
        std::uniform_int_distribution<unsigned> index(0, kValues), position(0, unsigned(total - 1));
        for (unsigned q = 0; q < kQueries; ++q) {
            indexes.push_back(index(gen));
            positions.push_back(position(gen));
        }
    }
};

Sequence& sequenceFor(unsigned sampling) {
    // Each sampling is encoded once, on its first use.
    static Sequence s16(16), s32(32), s64(64);
    return sampling == 16 ? s16 : sampling == 32 ? s32 : s64;
}

void BM_DeltaCodesSelect(benchmark::State& state) {
    Sequence& s = sequenceFor(state.range(0));
    unsigned k = 0, sum = 0;
    for (auto _ : state) sum += s.codes->select(s.indexes[k++ & (kQueries - 1)]);
    benchmark::DoNotOptimize(sum);
}

void BM_DeltaCodesRankSelect(benchmark::State& state) {
    Sequence& s = sequenceFor(state.range(0));
    unsigned k = 0, sum = 0, last = 0;
    // `rank_select` also writes through `&last`; adding it to the sum keeps that output live as
    // well.
    for (auto _ : state) sum += s.codes->rank_select(s.positions[k++ & (kQueries - 1)], &last) + last;
    benchmark::DoNotOptimize(sum);
}

// Three runs per benchmark, one for each sampling.
BENCHMARK(BM_DeltaCodesSelect)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_DeltaCodesRankSelect)->Arg(16)->Arg(32)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
