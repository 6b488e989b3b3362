// Demonstration driver for an inverted-list library: builds an index over a
// synthetic collection, saves and reloads it, checks every list and a batch
// of intersections against the source, and prints sizes and timings.
//
//   il_demo [--lists N] [--docs N] [--queries N] [--seed N] [--base PATH]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "il/interface.h"
#include "synthetic_collection.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed wall time since `start`, in seconds, from the steady clock.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The collection shape uses its header defaults unless a flag overrides it.
struct Options {
    CollectionShape shape;
    unsigned queries = 2000;
    std::string base = "il_demo_index";
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: il_demo [--lists N] [--docs N] [--queries N] [--seed N] [--base PATH]\n");
    std::exit(2);
}

// Flags come as name and value pairs: `i` moves onto the value, and the next turn starts at the
// following name.
Options parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        // A flag with no value after it ends the program through usage().
        if (i + 1 >= argc) usage();
        const char* value = argv[++i];
        const char* name = argv[i - 1];
        // strtoul gives 0 for text that is not a number, so a bad --lists or --docs reaches the
        // zero check below.
        if (!std::strcmp(name, "--lists")) o.shape.lists = std::strtoul(value, nullptr, 10);
        else if (!std::strcmp(name, "--docs")) o.shape.documents = std::strtoul(value, nullptr, 10);
        else if (!std::strcmp(name, "--queries")) o.queries = std::strtoul(value, nullptr, 10);
        else if (!std::strcmp(name, "--seed")) o.shape.seed = std::strtoul(value, nullptr, 10);
        else if (!std::strcmp(name, "--base")) o.base = value;
        else usage();
    }
    // Both the collection generator and the query picker need at least one list and one document.
    if (o.shape.lists == 0 || o.shape.documents == 0) usage();
    return o;
}

// Any non-zero library code prints its message from error_il and exits with status 1.
void check(int code, const char* what) {
    if (code != 0) {
        std::fprintf(stderr, "%s failed: %s (code %d)\n", what, error_il(code), code);
        std::exit(1);
    }
}

// Lists of the source array, as plain vectors, for checking answers.
std::vector<std::vector<unsigned>> split_lists(const std::vector<unsigned>& words) {
    // The source array holds the list count, then a word skipped here, then each list as its
    // length followed by its ids; for {2, 9, 3, 1, 4, 7, 1, 5}, the lists are [1, 4, 7] and [5].
    std::vector<std::vector<unsigned>> lists(words[0]);
    std::size_t p = 2;
    for (auto& list : lists) {
        list.assign(words.begin() + p + 1, words.begin() + p + 1 + words[p]);
        p += words[p] + 1;
    }
    return lists;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    const std::vector<unsigned> words = make_source_lists(options.shape);
    const auto lists = split_lists(words);
    // Postings are every word except the two header words and one length word per list; in the
    // example above, 8 − 2 − 2 = 4.
    const std::size_t postings = words.size() - 2 - lists.size();

    // The library takes over the source array and releases it with Free.
    auto* source = static_cast<unsigned*>(Malloc(words.size() * sizeof(unsigned)));
    std::copy(words.begin(), words.end(), source);

    void* index = nullptr;
    std::string params = "filename " + options.base;
    auto start = Clock::now();
    // Only the build is timed; saving and reloading are not.
    check(build_il(source, words.size(), params.data(), &index), "build_il");
    const double build_time = seconds_since(start);
    check(save_il(index, const_cast<char*>(options.base.c_str())), "save_il");
    // The built index is freed and read back, so every later check runs on what load_il returns
    // from the saved files.
    free_il(index);
    check(load_il(const_cast<char*>(options.base.c_str()), &index), "load_il");

    il_ulong bytes = 0, uncompressed = 0;
    size_il(index, &bytes);
    size_il_uncompressed(index, &uncompressed);

    start = Clock::now();
    std::size_t mismatches = 0;
    // Each list is extracted and compared; the four-iterator std::equal also counts a length
    // difference as a mismatch.
    for (unsigned id = 0; id < lists.size(); ++id) {
        unsigned* list = nullptr;
        unsigned len = 0;
        check(extractList_il(index, id, &list, &len), "extractList_il");
        if (!std::equal(list, list + len, lists[id].begin(), lists[id].end())) ++mismatches;
        Free(list);
    }
    const double decode_time = seconds_since(start);

    char search_options[] = "int2=merge; intn=merge; fsearch=seqM";
    setDefaultSearchOptions_il(index, search_options);
    // Seeding with seed + 1 gives a pick stream separate from the collection's, still reproducible
    // for a given --seed.
    std::mt19937 rng(options.shape.seed + 1);
    std::uniform_int_distribution<unsigned> pick(0, static_cast<unsigned>(lists.size() - 1));
    start = Clock::now();
    for (unsigned q = 0; q < options.queries; ++q) {
        // a and b may be the same list; the expected answer is then that whole list.
        const unsigned a = pick(rng), b = pick(rng);
        unsigned n = 0, *result = nullptr;
        check(intersect_2_il(index, a, b, &n, &result), "intersect_2_il");
        std::vector<unsigned> expected;
        // set_intersection needs sorted input, which make_source_lists provides by sorting and
        // removing duplicates from each list.
        std::set_intersection(lists[a].begin(), lists[a].end(), lists[b].begin(), lists[b].end(),
                              std::back_inserter(expected));
        if (!std::equal(result, result + n, expected.begin(), expected.end())) ++mismatches;
        Free(result);
    }
    const double query_time = seconds_since(start);
    free_il(index);

    std::printf("\n\n== il_demo: %u lists, %zu postings over %u documents ==\n",
                options.shape.lists, postings, options.shape.documents);
    std::printf("build            %.3f s (%.1f M postings/s)\n", build_time,
                postings / build_time / 1e6);
    // Bits per posting are 8 · bytes / postings; for example, 1,000,000 bytes over 4,000,000
    // postings gives 2.00.
    std::printf("index size       %lu bytes (%.2f bits per posting; uncompressed %lu bytes)\n",
                static_cast<unsigned long>(bytes), 8.0 * bytes / postings,
                static_cast<unsigned long>(uncompressed));
    std::printf("decode all lists %.3f s (%.1f M postings/s)\n", decode_time,
                postings / decode_time / 1e6);
    std::printf("2-list queries   %u in %.3f s (%.1f us each)\n", options.queries, query_time,
                options.queries ? 1e6 * query_time / options.queries : 0.0);
    std::printf("answers checked against the source: %s\n",
                mismatches == 0 ? "all correct" : "MISMATCHES FOUND");
    // The exit status is 1 when any extracted list or intersection differed from the source.
    return mismatches == 0 ? 0 : 1;
}
