// Byte-coded inverted lists on a synthetic collection (Zipf-like list
// lengths, uniformly spread documents): decode throughput of plain and
// LZMA-stored lists, merge2 / svs2 (with fsearch seqM and unc) / mergeN times
// per query, and bits per
// posting, against streamvbyte on the same lists.
//
// Two indexes are built once (each build waits 5 s for its LZMA workers):
// "plain" with no list offered to LZMA, "lzma" with the default threshold.
// Builds run in a fresh temporary folder, where the worker files stay.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "il_vbyte_lzma/byte_code.h"
#include "il_vbyte_lzma/il_vbyte_lzma.h"

#ifdef HAVE_STREAMVBYTE
#include <streamvbyte.h>
#include <streamvbytedelta.h>
#endif

namespace {

constexpr unsigned int kDocuments = 2000000;
constexpr unsigned int kLists = 3000;
// Queries per intersection benchmark.
constexpr unsigned int kQueries = 200;

struct Collection {
    std::vector<std::vector<unsigned int>> lists;
    unsigned long postings = 0;
};

Collection make_collection() {
    std::mt19937 rng(42);
    Collection c;
    for (unsigned int i = 0; i < kLists; ++i) {
        // Zipf-like lengths: the densest list holds a quarter of the documents.
        const double density = 0.25 / std::pow(i + 1.0, 0.85);
        std::vector<unsigned int> ids;
        std::geometric_distribution<unsigned int> skip(density);
        // Gaps of 1 + draw keep each list strictly ascending; d is unsigned long so the sum cannot
        // wrap before the bound check.
        for (unsigned long d = skip(rng); d < kDocuments; d += 1 + skip(rng)) ids.push_back(d);
        c.postings += ids.size();
        c.lists.push_back(std::move(ids));
    }
    return c;
}

// Runs f with stdout and stderr sent to /dev/null (a build prints a line
// per list).
template <class F>
void quietly(F f) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = dup(1), err = dup(2), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    f();
    // Flushing while still redirected sends the library's buffered lines to /dev/null.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(null);
    close(out);
    close(err);
}

void* build(const Collection& c, const char* params) {
    // Same layout as the library's source array: list count, largest id, then each length and its
    // ids.
    std::vector<unsigned int> flat{kLists, kDocuments - 1};
    for (const auto& l : c.lists) {
        flat.push_back(l.size());
        flat.insert(flat.end(), l.begin(), l.end());
    }
    // The array is allocated with the library's Malloc and handed to build_il, so it is not freed
    // here.
    auto* source = static_cast<unsigned int*>(Malloc(4 * flat.size()));
    std::copy(flat.begin(), flat.end(), source);
    void* index = nullptr;
    // A null params gives the library's defaults.
    quietly([&] { build_il(source, flat.size(), const_cast<char*>(params), &index); });
    return index;
}

struct Setup {
    Collection collection;
    void* plain;
    void* lzma;
    std::vector<std::pair<unsigned int, unsigned int>> pairs;
    std::vector<std::vector<unsigned int>> triples;
    unsigned int longest = 0;

    Setup() {
        char folder[] = "/tmp/vbyte_bench_XXXXXX";
        // If mkdtemp or chdir fails, builds run in the current folder and no message is printed.
        if (mkdtemp(folder) && chdir(folder) == 0) std::fprintf(stderr, "worker files in %s\n", folder);
        collection = make_collection();
        // The largest unsigned int as threshold, so no list is offered to LZMA.
        plain = build(collection, "minbcssize=4294967295");
        lzma = build(collection, nullptr);
        // The longest list sizes every decode buffer.
        maxSizePosting_il(plain, &longest);
        // Query terms drawn among the first lists, as frequent terms are
        // queried more often.
        std::mt19937 rng(7);
        // Terms 0 to 299 are the densest lists; a query may repeat an id.
        std::uniform_int_distribution<unsigned int> term(0, 299);
        for (unsigned int q = 0; q < kQueries; ++q) {
            pairs.push_back({term(rng), term(rng)});
            triples.push_back({term(rng), term(rng), term(rng)});
        }
    }
    // Argument 0 selects the plain index, any other value the LZMA one.
    void* index(int which) { return which ? lzma : plain; }
};

Setup& setup() {
    // Both indexes are built on the first call, inside whichever benchmark runs first.
    static Setup s;
    return s;
}

const char* kForm[] = {"plain", "lzma"};

void DecodeEveryList(benchmark::State& state) {
    Setup& s = setup();
    void* index = s.index(state.range(0));
    std::vector<unsigned int> buffer(s.longest);
    for (auto _ : state) {
        for (unsigned int id = 0; id < kLists; ++id) {
            unsigned int n;
            extractListNoMalloc_il(index, id, buffer.data(), &n);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * s.collection.postings);
    const t_il* il = static_cast<const t_il*>(index);
    // Bits per posting from the index's bcsSize field.
    state.counters["bits_per_posting"] = 8.0 * il->bcsSize / s.collection.postings;
    state.SetLabel(kForm[state.range(0)]);
}
BENCHMARK(DecodeEveryList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef HAVE_STREAMVBYTE
void StreamVByteDeltaDecodeEveryList(benchmark::State& state) {
    Setup& s = setup();
    std::vector<std::vector<uint8_t>> encoded;
    size_t bytes = 0;
    for (const auto& l : s.collection.lists) {
        // Allocated to the worst case, then shrunk to the bytes written; deltas start from 0.
        std::vector<uint8_t> e(streamvbyte_max_compressedbytes(l.size()));
        e.resize(streamvbyte_delta_encode(l.data(), l.size(), e.data(), 0));
        bytes += e.size();
        encoded.push_back(std::move(e));
    }
    std::vector<unsigned int> buffer(s.longest);
    for (auto _ : state) {
        for (unsigned int id = 0; id < kLists; ++id) {
            // The decoder needs the count, taken from the collection.
            streamvbyte_delta_decode(encoded[id].data(), buffer.data(), s.collection.lists[id].size(), 0);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * s.collection.postings);
    state.counters["bits_per_posting"] = 8.0 * bytes / s.collection.postings;
}
BENCHMARK(StreamVByteDeltaDecodeEveryList)->Unit(benchmark::kMillisecond);
#endif

template <class Query>
void per_query(benchmark::State& state, const char* options, Query query) {
    void* index = setup().index(state.range(0));
    // Options are set silenced before the timed loop and hold for the later calls on that index.
    quietly([&] { setDefaultSearchOptions_il(index, const_cast<char*>(options)); });
    unsigned long results = 0;
    for (auto _ : state) {
        for (unsigned int q = 0; q < kQueries; ++q) {
            unsigned int n = 0, *result = nullptr;
            query(index, q, &n, &result);
            // Result counts are summed and passed to DoNotOptimize so the queries are not
            // optimized away.
            results += n;
            Free(result);
        }
    }
    // Seconds per query.
    state.counters["per_query"] = benchmark::Counter(
        kQueries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The counter is multiplied by iterations and inverted, so it reads as seconds per query.
    benchmark::DoNotOptimize(results);
    state.SetLabel(std::string(kForm[state.range(0)]) + " " + options);
}

void Intersect2(benchmark::State& state, const char* options) {
    per_query(state, options, [](void* index, unsigned int q, unsigned int* n, unsigned int** r) {
        const auto& p = setup().pairs[q];
        intersect_2_il(index, p.first, p.second, n, r);
    });
}
// Each options string runs on both indexes.
BENCHMARK_CAPTURE(Intersect2, merge, "int2=merge")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Intersect2, svs_seqM, "int2=svs fsearch=seqM")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Intersect2, svs_unc, "int2=svs fsearch=unc")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void IntersectN(benchmark::State& state) {
    per_query(state, "intn=merge", [](void* index, unsigned int q, unsigned int* n, unsigned int** r) {
        auto& ids = setup().triples[q];
        // The query length comes from the stored triple.
        intersect_N_il(index, ids.data(), ids.size(), n, r);
    });
}
BENCHMARK(IntersectN)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
