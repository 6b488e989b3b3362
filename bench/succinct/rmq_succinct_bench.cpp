// RMQ_succinct against sdsl's rmq_succinct_sct on 10^7 random ints:
// construction, and queries over uniformly random ranges.
#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

#include "succinct/RMQ_succinct.h"

#ifdef WITH_SDSL
#include <sdsl/rmq_support.hpp>
#endif

namespace {

const unsigned kElements = 10000000;
const unsigned kQueries = 1u << 20;

struct Input {
    std::vector<int> values;
    std::vector<std::pair<unsigned, unsigned>> ranges;
    Input() : values(kElements) {
        std::mt19937 gen(7);
        // Converting the generator's 32-bit outputs to int spreads the values over the whole int
        // range, negatives included.
        for (auto& v : values) v = int(gen());
        std::uniform_int_distribution<unsigned> pos(0, kElements - 1);
        for (unsigned q = 0; q < kQueries; ++q) {
            unsigned i = pos(gen), j = pos(gen);
            // Each pair is ordered so that first ≤ second; when i == j the range holds a single
            // element.
            ranges.emplace_back(std::min(i, j), std::max(i, j));
        }
    }
};

// A single static input serves every benchmark, so ours and sdsl's build and query over the same
// values and ranges.
Input& input() {
    static Input in;
    return in;
}

void BM_RMQSuccinctBuild(benchmark::State& state) {
    int* values = input().values.data();  // generated before the clock starts
    for (auto _ : state) {
        // Construction sits inside the loop, so each of the five fixed iterations times one full
        // build, reported in milliseconds.
        RMQ_succinct rmq(values, kElements);
        benchmark::DoNotOptimize(&rmq);
    }
}

void BM_RMQSuccinctQuery(benchmark::State& state) {
    // Built before the loop, so only the queries are timed.
    RMQ_succinct rmq(input().values.data(), kElements);
    unsigned k = 0, sum = 0;
    for (auto _ : state) {
        const auto& r = input().ranges[k++ & (kQueries - 1)];
        sum += rmq.query(r.first, r.second);
    }
    benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_RMQSuccinctBuild)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RMQSuccinctQuery);

#ifdef WITH_SDSL
void BM_SdslRmqSctBuild(benchmark::State& state) {
    const std::vector<int>* values = &input().values;
    for (auto _ : state) {
        // sdsl's constructor takes a pointer to the whole vector rather than a raw array and a
        // length.
        sdsl::rmq_succinct_sct<> rmq(values);
        benchmark::DoNotOptimize(&rmq);
    }
}

void BM_SdslRmqSctQuery(benchmark::State& state) {
    sdsl::rmq_succinct_sct<> rmq(&input().values);
    unsigned k = 0;
    unsigned long sum = 0;
    for (auto _ : state) {
        const auto& r = input().ranges[k++ & (kQueries - 1)];
        // The returned positions are summed only to keep the calls from being dropped.
        sum += rmq(r.first, r.second);
    }
    benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_SdslRmqSctBuild)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SdslRmqSctQuery);
#endif

}  // namespace

BENCHMARK_MAIN();
