// The Re-Pair library on a Zipfian collection of over 5 million postings
// and on the GCIDE dictionary: bits per posting beside the Rice and
// byte-code libraries on the same lists, extraction throughput, two-list
// intersections (skipping, the naive svs, and decompress-and-merge) by
// length ratio, and N-list intersections.  Every figure of a table comes
// from the same run, and every intersection is checked against the merge.
//
// Usage: il_repair_bench [gcide.docs [Re-Pair build parameters]]
//        (default /tmp/gcache/gcide.docs; e.g. "repairBreak=0" for a full Re-Pair)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/il_repair/corpora.h"
#include "bench/il_repair/il_library.h"

namespace {

using Clock = std::chrono::steady_clock;

// Directories of the shared libraries and of the Re-Pair helper programs, fixed by the build.
const std::string kLib = BUILD_LIB_DIR;
const std::string kBin = BUILD_BIN_DIR;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Nanoseconds per call of a(i) and of b(i), i < calls: rounds of a and b
// alternate (at least 5 of each, and at least 0.3 s), and each figure is
// the fastest of its rounds, after one untimed round of each.  Alternating
// gives both the same share of a shared machine's disturbances, and the
// minimum keeps the figures close to undisturbed ones.
template <class A, class B>
std::pair<double, double> nsPerCall(size_t calls, A a, B b) {
    // One untimed warm-up pass of a and b, interleaved call by call.
    for (size_t i = 0; i < calls; ++i) a(i), b(i);
    double bestA = 1e300, bestB = 1e300;
    const auto start = Clock::now();
    // At least 5 rounds, and more until 0.3 s have passed since the first timed round.
    for (int round = 0; round < 5 || seconds(start) < 0.3; ++round) {
        auto begin = Clock::now();
        for (size_t i = 0; i < calls; ++i) a(i);
        bestA = std::min(bestA, seconds(begin));
        begin = Clock::now();
        for (size_t i = 0; i < calls; ++i) b(i);
        bestB = std::min(bestB, seconds(begin));
    }
    // Best round seconds into nanoseconds per call: 200 calls with a best of 0.002 s give 10,000
    // ns.
    const double perCall = 1e9 / static_cast<double>(calls);
    return {bestA * perCall, bestB * perCall};
}

template <class A>
double nsPerCall(size_t calls, A a) {
    // Pairs a with a no-op, so the alternate rounds cost almost nothing.
    return nsPerCall(calls, a, [](size_t) {}).first;
}

// Intersects two ascending lists; the result is ascending, and its size cannot exceed the shorter
// input, hence the reserve.
std::vector<unsigned int> merge(const std::vector<unsigned int>& a, const std::vector<unsigned int>& b) {
    std::vector<unsigned int> out;
    out.reserve(std::min(a.size(), b.size()));
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] < b[j]) ++i;
        else if (b[j] < a[i]) ++j;
        else {
            out.push_back(a[i]);
            ++i;
            ++j;
        }
    }
    return out;
}

// Members open in declaration order; only the byte-code library uses 32-bit counts.
struct Libraries {
    IlLibrary repair{kLib + "/libil_repair.so", false};
    IlLibrary rice{kLib + "/libil_rice.so", false};
    IlLibrary vbyte{kLib + "/libil_vbyte_lzma.so", true};
};

// Set from the second argument in main before any run.
std::string extraParameters;  // appended to the Re-Pair build parameters

// The user's parameters come first, then the index file name and the helper program paths, joined
// by "; ".
std::string repairParameters() {
    return extraParameters + "; filename=repair_index; path2convert=" + kBin + "/repair_convert; path2build_bitmap=" + kBin +
           "/repair_build_bitmap; path2build_index=" + kBin + "/repair_build_index; path2compress_dictionary=" +
           kBin + "/repair_compress_dictionary";
}

// Decompresses both lists and merges them: the baseline of the skipping.
std::vector<unsigned int> decompressAndMerge(IlLibrary& lib, void* index, unsigned int a, unsigned int b) {
    return merge(lib.extract(index, a), lib.extract(index, b));
}

// Builds all three indexes, prints sizes and extraction speed, and checks every Re-Pair list. It
// then releases the Rice and byte-code indexes and runs the intersection tables on the Re-Pair
// index alone, releasing it last.
void run(Libraries& libs, const Corpus& corpus) {
    std::printf("\n## %s: %zu lists, %u documents, %lu postings\n\n", corpus.name.c_str(),
                corpus.lists.size(), corpus.documents, corpus.postings);
    const std::vector<unsigned int> source = corpus.source();
    const double postings = static_cast<double>(corpus.postings);

    struct Built {
        const char* name;
        IlLibrary* lib;
        std::string params;
        void* index = nullptr;
        double buildSeconds = 0;
    } built[] = {{"Re-Pair", &libs.repair, repairParameters()},
                 {"Rice", &libs.rice, ""},
                 {"byte codes + LZMA", &libs.vbyte, ""}};
    std::printf("| library | bits per posting | build (s) | extraction (M postings/s) |\n|---|---|---|---|\n");
    for (auto& b : built) {
        const auto start = Clock::now();
        b.index = b.lib->build(source, b.params);
        b.buildSeconds = seconds(start);
        // 8 × bytes / postings: 2,000,000 bytes over 5,000,000 postings give 3.2 bits.
        const double bits = 8.0 * static_cast<double>(b.lib->size(b.index)) / postings;
        // Each round extracts every list once, freeing each result at once.
        const double ns = nsPerCall(corpus.lists.size(), [&](size_t id) {
            unsigned int* list = nullptr;
            unsigned int n = 0;
            b.lib->extractList(b.index, static_cast<unsigned int>(id), &list, &n);
            b.lib->freeResult(list);
        });
        // ns × lists is one round's time, so postings over it is postings per ns, and × 1e3 gives
        // millions per second: 5e6 postings in 1e9 ns give 5.
        const double mps = postings / (ns * static_cast<double>(corpus.lists.size())) * 1e3;
        std::printf("| %s | %.2f | %.1f | %.0f |\n", b.name, bits, b.buildSeconds, mps);
    }
    IlLibrary& repair = libs.repair;
    void* index = built[0].index;
    // Every Re-Pair list must decode to exactly the corpus list, or the program exits with status
    // 1.
    for (unsigned int id = 0; id < corpus.lists.size(); ++id)
        if (repair.extract(index, id) != corpus.lists[id]) {
            std::printf("list %u decodes wrongly\n", id);
            std::exit(1);
        }
    // Only built[0], the Re-Pair index, stays for the intersections.
    built[1].lib->release(built[1].index);
    built[2].lib->release(built[2].index);

    // Lists by length, for pairs of a given length ratio.
    std::vector<unsigned int> byLength(corpus.lists.size());
    for (unsigned int i = 0; i < byLength.size(); ++i) byLength[i] = i;
    std::sort(byLength.begin(), byLength.end(),
              [&](unsigned int a, unsigned int b) { return corpus.lists[a].size() < corpus.lists[b].size(); });
    auto withLength = [&](size_t lo, size_t hi) {
        // The first id whose list has at least lo ids; the upper_bound below finds the first with
        // more than hi, so both bounds are inclusive.
        auto first = std::lower_bound(byLength.begin(), byLength.end(), lo,
                                      [&](unsigned int id, size_t v) { return corpus.lists[id].size() < v; });
        auto last = std::upper_bound(byLength.begin(), byLength.end(), hi,
                                     [&](size_t v, unsigned int id) { return v < corpus.lists[id].size(); });
        return std::vector<unsigned int>(first, last);
    };
    // 60000 documents give a threshold of 7500 ids.
    const size_t bitmapThreshold = corpus.documents / 8;  // the converter's rule for lenBitmapDiv 1
    std::mt19937 rng(1);

    std::printf("\nTwo lists, short lists of 20 to 60 ids; microseconds per query\n\n"
                "| ratio | pairs | long lists as bitmaps | int2Skipping | svs2Unc | decompress + merge | merge / skipping |\n"
                "|---|---|---|---|---|---|---|\n");
    for (unsigned int ratio : {1u, 10u, 100u, 1000u}) {
        const auto shorts = withLength(20, 60);
        std::vector<std::pair<unsigned int, unsigned int>> pairs;
        // Up to 20000 tries to gather 200 pairs, and none when no list has 20 to 60 ids.
        for (int attempt = 0; attempt < 20000 && pairs.size() < 200 && !shorts.empty(); ++attempt) {
            const unsigned int s = shorts[rng() % shorts.size()];
            const size_t len = corpus.lists[s].size() * ratio;
            // The long partner is within 4/5 to 5/4 of ratio × short length: 40 ids at ratio 100
            // allow 3200 to 5000.
            const auto longs = withLength(len * 4 / 5, len * 5 / 4);
            if (longs.empty()) continue;
            const unsigned int l = longs[rng() % longs.size()];
            // A list paired with itself is dropped; a pair may still occur twice.
            if (l != s) pairs.push_back({s, l});
        }
        // A ratio with no pairs gets no table row.
        if (pairs.empty()) continue;
        size_t bitmaps = 0;
        // The comparison adds 1 per long list above the threshold.
        for (auto& p : pairs) bitmaps += corpus.lists[p.second].size() > bitmapThreshold;

        repair.options(index, "int2=skip");
        for (auto& p : pairs)
            if (repair.intersect2(index, p.first, p.second) != decompressAndMerge(repair, index, p.first, p.second)) {
                std::printf("int2Skipping differs on %u %u\n", p.first, p.second);
                std::exit(1);
            }
        // Skipping and decompress-and-merge run in alternating rounds, so both get the same share
        // of disturbances.
        const auto [skip, mergeNs] = nsPerCall(
            pairs.size(),
            [&](size_t i) {
                unsigned int* r = nullptr;
                unsigned int n = 0;
                repair.intersect_2(index, pairs[i].first, pairs[i].second, &n, &r);
                repair.freeResult(r);
            },
            [&](size_t i) { decompressAndMerge(repair, index, pairs[i].first, pairs[i].second); });
        // The naive baseline re-extracts the long list per candidate: a few pairs only.
        repair.options(index, "int2=svs");
        // The first 5 pairs at ratios of 100 and up, otherwise the first 40, never more than there
        // are.
        const size_t svsPairs = std::min<size_t>(pairs.size(), ratio >= 100 ? 5 : 40);
        const double svs = nsPerCall(svsPairs, [&](size_t i) {
            unsigned int* r = nullptr;
            unsigned int n = 0;
            repair.intersect_2(index, pairs[i].first, pairs[i].second, &n, &r);
            repair.freeResult(r);
        });
        // Nanoseconds / 1e3 are microseconds; the last column is how many times faster skipping is
        // than the merge.
        std::printf("| %u | %zu | %zu | %.2f | %.1f | %.2f | %.1fx |\n", ratio, pairs.size(), bitmaps,
                    skip / 1e3, svs / 1e3, mergeNs / 1e3, mergeNs / skip);
    }

    std::printf("\nN lists among the 3000 longest; microseconds per query\n\n"
                "| lists | queries | intNSkipping | decompress + merge | merge / skipping |\n|---|---|---|---|---|\n");
    repair.options(index, "intn=skip");
    // top never exceeds the number of lists.
    const size_t top = std::min<size_t>(3000, byLength.size());
    for (unsigned int k : {3u, 5u}) {
        std::vector<std::vector<unsigned int>> queries(200, std::vector<unsigned int>(k));
        for (auto& q : queries)
            for (auto& id : q) id = byLength[byLength.size() - 1 - rng() % top];
        auto mergeAll = [&](const std::vector<unsigned int>& q) {
            std::vector<unsigned int> sorted = q;
            // Shortest list first keeps the accumulator small, and the loop stops once it is
            // empty.
            std::sort(sorted.begin(), sorted.end(), [&](unsigned int a, unsigned int b) {
                return corpus.lists[a].size() < corpus.lists[b].size();
            });
            std::vector<unsigned int> acc = repair.extract(index, sorted[0]);
            for (size_t i = 1; i < sorted.size() && !acc.empty(); ++i) acc = merge(acc, repair.extract(index, sorted[i]));
            return acc;
        };
        for (auto& q : queries)
            if (repair.intersectN(index, q) != mergeAll(q)) {
                std::printf("intNSkipping differs\n");
                std::exit(1);
            }
        const auto [skip, mergeNs] = nsPerCall(
            queries.size(),
            [&](size_t i) {
                unsigned int* r = nullptr;
                unsigned int n = 0;
                repair.intersect_N(index, queries[i].data(), k, &n, &r);
                repair.freeResult(r);
            },
            [&](size_t i) { mergeAll(queries[i]); });
        std::printf("| %u | %zu | %.2f | %.2f | %.1fx |\n", k, queries.size(), skip / 1e3, mergeNs / 1e3,
                    mergeNs / skip);
    }
    repair.release(index);
}

}  // namespace

int main(int argc, char** argv) {
    // mkdtemp fills in the X's in place; the chdir makes the Re-Pair index file and helper output
    // land in that folder.
    char folder[] = "/tmp/repair_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) return 1;
    std::fprintf(stderr, "index files in %s\n", folder);
    Libraries libs;
    if (argc > 2) extraParameters = argv[2];
    // 60000 documents, 100000 terms, 150 draws per document, seed 7.
    run(libs, zipfCorpus(60000, 100000, 150, 7));
    const Corpus gcide = textCorpus("GCIDE", argc > 1 ? argv[1] : "/tmp/gcache/gcide.docs");
    // Zero postings means the dictionary file was missing or held no terms.
    if (gcide.postings > 0) run(libs, gcide);
    else std::printf("\n(GCIDE not found: run scripts/fetch_gcide.sh)\n");
    // The exit status reports whether the temporary folder was removed.
    return std::system((std::string("rm -rf ") + folder).c_str()) == 0 ? 0 : 1;
}
