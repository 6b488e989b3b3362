// il_rice on a synthetic Zipfian collection built in the process: build
// throughput, whole-list decoding, 2-list and N-list intersections, and
// the size in bits per posting.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "il_rice/il_rice.h"

namespace {

constexpr unsigned kLists = 100000;
constexpr unsigned kDocuments = 4000000;
// List 0 holds about 500000 ids, and list 99999 about 5.
constexpr double kTopListLength = 500000;  // list i holds about kTopListLength / (i + 1) ids

// The flat source array: numLists, largest id, then every list's length and
// ids.  List i is a random subset of the documents of about
// kTopListLength / (i + 1) ids with geometric gaps, so long lists are dense
// and hold many runs of consecutive ids.
struct Collection {
    std::vector<unsigned> words;
    unsigned long postings = 0;

    Collection() {
        std::mt19937_64 rng(42);
        words = {kLists, kDocuments - 1};
        for (unsigned i = 0; i < kLists; ++i) {
            // Expected fraction of documents in list i, capped at 0.5: 0.125 for list 0, 1.25e-6
            // for list 99999.
            const double density = std::min(0.5, kTopListLength / (i + 1) / kDocuments);
            // The distribution counts failures before a success, so a gap of 1 + draw averages 1 /
            // density.
            std::geometric_distribution<unsigned> extra_gap(density);
            // A placeholder length, filled in once the list's ids are written.
            const size_t length_at = words.size();
            words.push_back(0);
            // doc is unsigned long so adding a gap cannot wrap before the bound check.
            for (unsigned long doc = extra_gap(rng); doc < kDocuments; doc += 1 + extra_gap(rng))
                words.push_back(static_cast<unsigned>(doc));
            // The length is the number of ids written after the placeholder.
            words[length_at] = static_cast<unsigned>(words.size() - length_at - 1);
            postings += words[length_at];
        }
    }

    // Every build gets a fresh copy in the library's own Malloc, because build_il takes the array
    // over.
    unsigned* malloc_copy() const {
        auto* source = static_cast<unsigned*>(Malloc(words.size() * sizeof(unsigned)));
        std::memcpy(source, words.data(), words.size() * sizeof(unsigned));
        return source;
    }
};

const Collection& collection() {
    // Built once, on first use by any benchmark.
    static const Collection c;
    return c;
}

// Sends stdout and stderr to /dev/null while the library prints its traces.
class Silence {
public:
    Silence() {
        std::fflush(stdout);
        std::fflush(stderr);
        saved_out_ = dup(STDOUT_FILENO);
        saved_err_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    // Flushing before restoring discards output the library buffered while silenced.
    ~Silence() {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(saved_out_, STDOUT_FILENO);
        dup2(saved_err_, STDERR_FILENO);
        close(saved_out_);
        close(saved_err_);
    }

private:
    int saved_out_, saved_err_;
};

void* build(const Collection& c) {
    void* index = nullptr;
    Silence quiet;
    build_il(c.malloc_copy(), c.words.size(), nullptr, &index);
    // Both intersection kinds use merging on the shared index.
    setDefaultSearchOptions_il(index, const_cast<char*>("int2=merge; intn=merge"));
    return index;
}

void* shared_index() {
    // Built once and never freed; decoding and both intersection benchmarks reuse it.
    static void* index = build(collection());
    return index;
}

void BM_Build(benchmark::State& state) {
    const Collection& c = collection();
    for (auto _ : state) {
        // Copying the source and silencing are left out of the timing, so only build_il is
        // measured.
        state.PauseTiming();
        unsigned* source = c.malloc_copy();
        void* index = nullptr;
        Silence quiet;
        state.ResumeTiming();
        build_il(source, c.words.size(), nullptr, &index);
        state.PauseTiming();
        // Freeing the index is also left out of the timing.
        free_il(index);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.postings));
    state.counters["postings"] = static_cast<double>(c.postings);
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeAllLists(benchmark::State& state) {
    void* index = shared_index();
    unsigned maxlen = 0;
    // The buffer fits the longest list, so extraction without allocation never overruns it.
    maxSizePosting_il(index, &maxlen);
    std::vector<unsigned> buffer(maxlen);
    for (auto _ : state) {
        for (unsigned id = 0; id < kLists; ++id) {
            unsigned len;
            extractListNoMalloc_il(index, id, buffer.data(), &len);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    const unsigned long postings = collection().postings;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * postings));
    unsigned long bytes = 0;
    {
        Silence quiet;
        size_il(index, &bytes);
    }
    // Index bytes × 8 over all postings.
    state.counters["index_bits_per_posting"] = 8.0 * bytes / postings;
}
BENCHMARK(BM_DecodeAllLists)->Unit(benchmark::kMillisecond);

// Queries over the 2000 most frequent terms (lists of about 250 to 500000
// ids), `terms` lists each.
std::vector<std::vector<unsigned>> queries(unsigned terms) {
    // Seeded with the term count, so every run of one query size uses the same queries.
    std::mt19937 rng(terms);
    std::vector<std::vector<unsigned>> all(1000, std::vector<unsigned>(terms));
    for (auto& q : all)
        for (auto& id : q) id = rng() % 2000;
    return all;
}

void report_per_query(benchmark::State& state, size_t queries_per_iteration) {
    // A rate counter inverted, so it reads as seconds per query.
    state.counters["query"] =
        benchmark::Counter(static_cast<double>(state.iterations() * queries_per_iteration),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Intersect2(benchmark::State& state) {
    void* index = shared_index();
    const auto pairs = queries(2);
    for (auto _ : state) {
        for (const auto& q : pairs) {
            unsigned n, *result;
            intersect_2_il(index, q[0], q[1], &n, &result);
            Free(result);
        }
    }
    report_per_query(state, pairs.size());
}
BENCHMARK(BM_Intersect2)->Unit(benchmark::kMillisecond);

void BM_IntersectN(benchmark::State& state) {
    void* index = shared_index();
    const auto sets = queries(static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        for (const auto& q : sets) {
            unsigned n, *result;
            intersect_N_il(index, const_cast<unsigned*>(q.data()), static_cast<unsigned>(q.size()),
                           &n, &result);
            Free(result);
        }
    }
    report_per_query(state, sets.size());
}
// Queries of 3 and of 4 lists.
BENCHMARK(BM_IntersectN)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
