// Inverted lists of one collection, every method in one process: bits per
// posting beside the lower bound sum log2 C(u, n), whole-list decode time,
// and two- and three-list intersections over a query log, for every build
// variant and search option of every il library found in LIBDIR, beside
// CRoaring, streamvbyte, plain 32-bit arrays and std::set_intersection.
//
// The il libraries export the same names, so each is opened with
// dlopen(RTLD_LOCAL) and called through its own function pointers.
//
// Usage: il_report LISTS QUERYLOG LIBDIR BINDIR WORKDIR OUT.jsonl [RUNS]
// QUERYLOG holds 2-term and 3-term queries (`cilt queries ... --terms 3`).
// Writes one JSON object per figure to OUT.jsonl; the libraries' own
// progress lines go to standard output and standard error.
#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/report/measure.h"

#ifdef HAVE_ROARING
#include <roaring/roaring.h>
#endif
#ifdef HAVE_STREAMVBYTE
#include <streamvbyte.h>
#include <streamvbytedelta.h>
#endif

using report::JsonLine;
using report::Spread;
using List = std::vector<uint32_t>;

namespace {

// An intersection option whose pass over the whole log would take longer
// than this (CPU seconds) runs on the head of the log that fits.
const double kPassBudgetSeconds = 1.0;

// Keeps the baselines' decoded values observable.
volatile uint64_t decodedSink;

struct Collection {
    std::vector<List> lists;
    uint64_t postings = 0;
    uint32_t universe = 0;  // number of documents: largest id + 1
    std::vector<uint32_t> words;  // the source-lists file as read
};

Collection readCollection(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    Collection c;
    c.words.resize(static_cast<size_t>(in.tellg()) / 4);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(c.words.data()), static_cast<std::streamsize>(c.words.size() * 4));
    if (c.words.size() < 2) throw std::runtime_error(std::string(path) + " is not a source-lists file");
    c.universe = c.words[1] + 1;
    size_t p = 2;
    for (uint32_t i = 0; i < c.words[0]; ++i) {
        if (p >= c.words.size() || c.words[p] > c.words.size() - p - 1)
            throw std::runtime_error(std::string(path) + " is truncated");
        uint32_t n = c.words[p];
        c.lists.emplace_back(c.words.begin() + p + 1, c.words.begin() + p + 1 + n);
        if (n) c.universe = std::max(c.universe, c.lists.back().back() + 1);
        c.postings += n;
        p += n + 1;
    }
    return c;
}

// sum over lists of log2 C(u, n): the bits any code needs for lists of
// these lengths over u documents.
double lowerBoundBits(const Collection& c) {
    double bits = 0, u = c.universe;
    for (const List& l : c.lists) {
        double n = l.size();
        bits += (std::lgamma(u + 1) - std::lgamma(n + 1) - std::lgamma(u - n + 1)) / std::log(2.0);
    }
    return bits;
}

struct QueryLog {
    std::vector<std::vector<uint32_t>> pairs, triples;
};

// The query log as `cilt queries` writes it: one query per line, its list
// ids separated by blanks, '#' lines are comments (the first tells how the
// log was drawn).  2-term queries go to the pairs, 3-term ones to the
// triples; a query naming no list of the collection is an error.
QueryLog readQueryLog(const char* path, const Collection& c, std::string& description) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    QueryLog log;
    std::string line;
    for (unsigned number = 1; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (description.empty()) description = line.substr(line.find_first_not_of("# "));
            continue;
        }
        std::istringstream fields(line);
        std::vector<uint32_t> q;
        for (uint32_t id; fields >> id;) q.push_back(id);
        bool known = fields.eof() && !q.empty();
        for (uint32_t id : q) known = known && id < c.lists.size();
        if (!known || q.size() < 2 || q.size() > 3)
            throw std::runtime_error(std::string(path) + ":" + std::to_string(number) +
                                     ": expected 2 or 3 list ids of the collection");
        (q.size() == 2 ? log.pairs : log.triples).push_back(q);
    }
    if (log.pairs.empty() || log.triples.empty())
        throw std::runtime_error(std::string(path) + ": needs 2-term and 3-term queries");
    return log;
}

// Results of one pass over a query set: the number of answers and a sum
// over them, to check that every method returns the same documents.
struct Checksum {
    uint64_t count = 0, sum = 0;
    void add(const uint32_t* ids, size_t n) {
        count += n;
        for (size_t i = 0; i < n; ++i) sum += ids[i];
    }
    bool operator==(const Checksum& o) const { return count == o.count && sum == o.sum; }
};

// ---- uncompressed baseline -------------------------------------------------

struct PlainIntersection {
    const Collection& c;
    List scratch, out;
    explicit PlainIntersection(const Collection& col) : c(col) {}
    size_t intersect(const std::vector<uint32_t>& q) {
        std::vector<const List*> ls;
        for (uint32_t t : q) ls.push_back(&c.lists[t]);
        std::sort(ls.begin(), ls.end(), [](const List* a, const List* b) { return a->size() < b->size(); });
        out.assign(ls[0]->begin(), ls[0]->end());
        for (size_t k = 1; k < ls.size(); ++k) {
            scratch.resize(out.size());
            auto end = std::set_intersection(out.begin(), out.end(), ls[k]->begin(), ls[k]->end(), scratch.begin());
            scratch.resize(static_cast<size_t>(end - scratch.begin()));
            out.swap(scratch);
        }
        return out.size();
    }
    Checksum run(const std::vector<std::vector<uint32_t>>& queries) {
        Checksum sum;
        for (const auto& q : queries) {
            intersect(q);
            sum.add(out.data(), out.size());
        }
        return sum;
    }
};

// ---- an il library opened at run time ------------------------------------

// Calls go through the 64-bit flavour of the interface.  The byte-code
// library is a 32-bit build: on x86-64 its 32-bit word count arrives in the
// low half of the same register, and its 32-bit size results land in the
// low half of a zeroed 64-bit variable.
struct IlLibrary {
    void* handle = nullptr;
    int (*build)(unsigned*, unsigned long, char*, void**);
    int (*free_)(void*);
    int (*size)(void*, unsigned long*);
    int (*maxSize)(void*, unsigned*);
    int (*extract)(void*, unsigned, unsigned**, unsigned*);
    int (*extractNoMalloc)(void*, unsigned, unsigned*, unsigned*);
    int (*options)(void*, char*);
    int (*and2)(void*, unsigned, unsigned, unsigned*, unsigned**);
    int (*andN)(void*, unsigned*, unsigned, unsigned*, unsigned**);
    char* (*error)(int);
    void* (*malloc_)(unsigned long) = nullptr;
    void (*releaseResult)(void*) = std::free;

    template <class F>
    void bind(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(handle, name));
        if (!f) throw std::runtime_error(std::string("missing symbol ") + name);
    }
    // Results of the Re-Pair library come from the system's malloc; the
    // other libraries hand out Malloc blocks, released with their Free.
    IlLibrary(const std::string& path, bool systemAllocator) {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) throw std::runtime_error(dlerror());
        bind(build, "build_il");
        bind(free_, "free_il");
        bind(size, "size_il");
        bind(maxSize, "maxSizePosting_il");
        bind(extract, "extractList_il");
        bind(extractNoMalloc, "extractListNoMalloc_il");
        bind(options, "setDefaultSearchOptions_il");
        bind(and2, "intersect_2_il");
        bind(andN, "intersect_N_il");
        bind(error, "error_il");
        if (!systemAllocator) {
            bind(malloc_, "Malloc");
            bind(releaseResult, "Free");
        }
    }
};

// One build of one library, and the search options to measure on it.
struct Method {
    std::string library;  // file name under LIBDIR
    std::string label;
    std::string params;  // without the filename, which is added per build
    std::vector<std::pair<std::string, std::string>> options;  // label, options text
    bool systemAllocator = false;
    bool sourceTakenOver = true;
};

std::vector<Method> methods(const std::string& bindir) {
    std::vector<Method> m;
    m.push_back({"libil_rice.so", "Rice", "", {{"merge", "int2=merge; intn=merge"}}, false, true});
    const std::vector<std::pair<std::string, std::string>> byteOptions = {
        {"merge", "int2=merge; intn=merge"},
        {"svs+unc", "int2=svs; fsearch=unc"},
        {"svs+seqM", "int2=svs; fsearch=seqM"}};
    // A threshold no list reaches keeps every list as plain byte codes.
    m.push_back({"libil_vbyte_lzma.so", "byte codes", "minbcssize=4294967295", byteOptions, false, true});
    m.push_back({"libil_vbyte_lzma.so", "byte codes + LZMA", "", byteOptions, false, true});
    const std::string programs = "path2convert=" + bindir + "/repair_convert; path2build_bitmap=" + bindir +
                                 "/repair_build_bitmap; path2build_index=" + bindir +
                                 "/repair_build_index; path2compress_dictionary=" + bindir +
                                 "/repair_compress_dictionary";
    const std::vector<std::pair<std::string, std::string>> repairOptions = {
        {"svs", "int2=svs"}, {"skip", "int2=skip; intn=skip"}};
    m.push_back({"libil_repair.so", "Re-Pair + bitmaps", programs + "; lenBitmapDiv=1", repairOptions, true, false});
    m.push_back({"libil_repair.so", "Re-Pair", programs + "; lenBitmapDiv=0", repairOptions, true, false});
    return m;
}

struct Context {
    const Collection& c;
    const QueryLog& log;
    int runs;
    FILE* out;
    std::string collection;
    Checksum pairsReference, triplesReference;
    // decode baseline: streamvbyte when present, else copying plain arrays
    std::function<void()> decodeBaseline;
    std::string decodeBaselineName;
};

void writeSpace(const Context& ctx, const std::string& method, double bytes, double buildSeconds = -1) {
    JsonLine line(ctx.out, "il_space");
    line.put("collection", ctx.collection)
        .put("method", method)
        .put("bits_per_posting", 8 * bytes / ctx.c.postings)
        .put("bytes", bytes);
    if (buildSeconds >= 0) line.put("build_s", buildSeconds);
}

void writeDecode(const Context& ctx, const std::string& method, const Spread& decode, const Spread& baseline,
                 bool checked) {
    const double perPosting = 1e9 / ctx.c.postings;
    JsonLine(ctx.out, "il_decode")
        .put("collection", ctx.collection)
        .put("method", method)
        .put("ns_per_posting", decode, perPosting)
        .put("baseline", ctx.decodeBaselineName)
        .put("baseline_ns_per_posting", baseline, perPosting)
        .put("ratio", decode.median / baseline.median)
        .put("checked", checked ? "ok" : "MISMATCH");
}

void writeAnd(const Context& ctx, const std::string& method, const std::string& option, int width, size_t queries,
              const Spread& mine, const Spread& base, bool checked) {
    JsonLine(ctx.out, "il_and")
        .put("collection", ctx.collection)
        .put("method", method)
        .put("option", option)
        .put("lists", width)
        .put("queries", static_cast<double>(queries))
        .put("us_per_query", mine, 1e6 / queries)
        .put("baseline_us_per_query", base, 1e6 / queries)
        .put("ratio", mine.median / base.median)
        .put("checked", checked ? "ok" : "MISMATCH");
}

void measureIl(Context& ctx, const Method& method, const std::string& libdir, const std::string& workdir) {
    std::string path = libdir + "/" + method.library;
    if (access(path.c_str(), R_OK) != 0) return;  // library not built (yet)
    IlLibrary lib(path, method.systemAllocator);
    const Collection& c = ctx.c;

    size_t bytes = c.words.size() * 4;
    auto* source = static_cast<unsigned*>(lib.malloc_ ? lib.malloc_(bytes) : std::malloc(bytes));
    std::memcpy(source, c.words.data(), bytes);
    std::string base = workdir + "/" + method.library + "." + std::to_string(std::hash<std::string>{}(method.label));
    std::string params = "filename=" + base + (method.params.empty() ? "" : "; " + method.params);
    void* index = nullptr;
    int code = 0;
    double buildSeconds = report::secondsWithChildrenOf([&] { code = lib.build(source, c.words.size(), params.data(), &index); });
    if (!method.sourceTakenOver) std::free(source);
    if (code != 0) {
        JsonLine(ctx.out, "il_error").put("collection", ctx.collection).put("method", method.label).put("error", lib.error(code));
        return;
    }
    unsigned long sizeBytes = 0;
    lib.size(index, &sizeBytes);
    unsigned maxLen = 0;
    lib.maxSize(index, &maxLen);

    // Whole-list decode of every list, into one buffer when the library
    // can, else into a fresh array per list.
    std::vector<unsigned> buffer(maxLen + 1);
    unsigned probeLen = 0;
    bool noMalloc = lib.extractNoMalloc(index, 0, buffer.data(), &probeLen) == 0;
    Checksum decoded;
    auto decodeAll = [&] {
        decoded = Checksum();
        for (unsigned id = 0; id < c.lists.size(); ++id) {
            unsigned len = 0;
            if (noMalloc) {
                lib.extractNoMalloc(index, id, buffer.data(), &len);
                decoded.add(buffer.data(), len);
            } else {
                unsigned* list = nullptr;
                lib.extract(index, id, &list, &len);
                decoded.add(list, len);
                lib.releaseResult(list);
            }
        }
    };
    auto [decode, baseline] = report::timedBeside(ctx.runs, decodeAll, ctx.decodeBaseline);
    writeSpace(ctx, method.label, static_cast<double>(sizeBytes), buildSeconds);
    writeDecode(ctx, method.label, decode, baseline, decoded.count == c.postings);

    PlainIntersection plain(c);
    for (const auto& [label, options] : method.options) {
        std::string text = options;
        lib.options(index, text.data());
        for (int width : {2, 3}) {
            const auto& log = width == 2 ? ctx.log.pairs : ctx.log.triples;
            std::vector<std::vector<uint32_t>> queries = log;
            Checksum sum;
            int failure = 0;
            // A pass over `queries`; with a deadline it stops once that much
            // CPU time is spent and keeps only the queries it answered.
            auto pass = [&](double deadline = 0) {
                sum = Checksum();
                const double start = report::cpuNow();
                for (size_t k = 0; k < queries.size(); ++k) {
                    const auto& q = queries[k];
                    unsigned n = 0, *result = nullptr;
                    int rc = width == 2 ? lib.and2(index, q[0], q[1], &n, &result)
                                        : lib.andN(index, const_cast<unsigned*>(q.data()), width, &n, &result);
                    if (rc != 0) {
                        failure = rc;
                        return;
                    }
                    sum.add(result, n);
                    if (result) lib.releaseResult(result);
                    if (deadline > 0 && report::cpuNow() - start > deadline) {
                        queries.resize(k + 1);
                        return;
                    }
                }
            };
            // Some options cost far more per query (a whole-list decode per
            // probe): they run on the head of the log that fits the budget.
            pass(kPassBudgetSeconds);
            if (failure) continue;  // this option installs no function of this width
            Checksum reference = plain.run(queries);
            auto [mine, base] = report::timedBeside(ctx.runs, [&] { pass(); }, [&] { plain.run(queries); });
            writeAnd(ctx, method.label, label, width, queries.size(), mine, base, sum == reference);
        }
    }
    lib.free_(index);
    dlclose(lib.handle);
}

// ---- peer libraries --------------------------------------------------------

void measurePlain(Context& ctx) {
    const Collection& c = ctx.c;
    writeSpace(ctx, "plain 32-bit", 4.0 * c.postings);
    List buffer;
    uint64_t sum = 0;
    auto copyAll = [&] {
        for (const List& l : c.lists) {
            buffer.assign(l.begin(), l.end());
            sum += buffer.empty() ? 0 : buffer.back();
        }
    };
    auto [copy, baseline] = report::timedBeside(ctx.runs, copyAll, ctx.decodeBaseline);
    writeDecode(ctx, "plain 32-bit", copy, baseline, sum != 0);
    // The baseline beside itself: a ratio away from 1 is the bias of taking
    // the two sides alternately on this machine.
    PlainIntersection plain(c);
    for (int width : {2, 3}) {
        const auto& queries = width == 2 ? ctx.log.pairs : ctx.log.triples;
        auto [mine, base] = report::timedBeside(ctx.runs, [&] { plain.run(queries); }, [&] { plain.run(queries); });
        writeAnd(ctx, "plain 32-bit", "std::set_intersection", width, queries.size(), mine, base, true);
    }
}

#ifdef HAVE_STREAMVBYTE
struct StreamVByteLists {
    std::vector<std::vector<uint8_t>> codes;
    uint64_t bytes = 0;
    explicit StreamVByteLists(const Collection& c) {
        for (const List& l : c.lists) {
            std::vector<uint8_t> code(streamvbyte_max_compressedbytes(l.size()) + 16);
            code.resize(streamvbyte_delta_encode(l.data(), l.size(), code.data(), 0));
            bytes += code.size() + 4;  // the codes and the list's length
            codes.push_back(std::move(code));
        }
    }
    void decodeAll(const Collection& c, List& buffer, uint64_t& sum) const {
        for (size_t i = 0; i < codes.size(); ++i) {
            uint32_t n = static_cast<uint32_t>(c.lists[i].size());
            buffer.resize(n + 16);
            streamvbyte_delta_decode(codes[i].data(), buffer.data(), n, 0);
            sum += n ? buffer[n - 1] : 0;
        }
    }
};
#endif

#ifdef HAVE_ROARING
void measureRoaring(Context& ctx) {
    const Collection& c = ctx.c;
    std::vector<roaring_bitmap_t*> maps;
    uint64_t bytes = 0;
    for (const List& l : c.lists) {
        roaring_bitmap_t* r = roaring_bitmap_of_ptr(l.size(), l.data());
        roaring_bitmap_run_optimize(r);
        bytes += roaring_bitmap_portable_size_in_bytes(r);
        maps.push_back(r);
    }
    writeSpace(ctx, "CRoaring", static_cast<double>(bytes));
    List buffer(c.universe + 1);
    Checksum decoded;
    auto decodeAll = [&] {
        decoded = Checksum();
        for (const roaring_bitmap_t* r : maps) {
            roaring_bitmap_to_uint32_array(r, buffer.data());
            decoded.count += roaring_bitmap_get_cardinality(r);
        }
    };
    auto [decode, baseline] = report::timedBeside(ctx.runs, decodeAll, ctx.decodeBaseline);
    writeDecode(ctx, "CRoaring", decode, baseline, decoded.count == c.postings);

    // AND as a search engine uses it: the answer as an array of ids.
    PlainIntersection plain(c);
    for (int width : {2, 3}) {
        const auto& queries = width == 2 ? ctx.log.pairs : ctx.log.triples;
        const Checksum& reference = width == 2 ? ctx.pairsReference : ctx.triplesReference;
        Checksum sum;
        auto pass = [&] {
            sum = Checksum();
            for (const auto& q : queries) {
                roaring_bitmap_t* r = roaring_bitmap_and(maps[q[0]], maps[q[1]]);
                for (size_t k = 2; k < q.size(); ++k) roaring_bitmap_and_inplace(r, maps[q[k]]);
                roaring_bitmap_to_uint32_array(r, buffer.data());
                sum.add(buffer.data(), roaring_bitmap_get_cardinality(r));
                roaring_bitmap_free(r);
            }
        };
        auto [mine, base] = report::timedBeside(ctx.runs, pass, [&] { plain.run(queries); });
        writeAnd(ctx, "CRoaring", "AND", width, queries.size(), mine, base, sum == reference);
    }
    for (roaring_bitmap_t* r : maps) roaring_bitmap_free(r);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7 || argc > 8) {
        std::fprintf(stderr, "usage: il_report LISTS QUERYLOG LIBDIR BINDIR WORKDIR OUT.jsonl [RUNS]\n");
        return 2;
    }
    try {
        Collection c = readCollection(argv[1]);
        std::string description;
        QueryLog log = readQueryLog(argv[2], c, description);
        std::string libdir = argv[3], bindir = argv[4], workdir = argv[5];
        FILE* out = std::fopen(argv[6], "a");
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[6]);
        int runs = argc > 7 ? std::max(1, std::atoi(argv[7])) : 5;
        const double pairs = static_cast<double>(log.pairs.size()), triples = static_cast<double>(log.triples.size());

        std::string name = argv[1];
        name = name.substr(name.find_last_of('/') + 1);
        name = name.substr(0, name.find('.'));
        Context ctx{c, log, runs, out, name, {}, {}, {}, {}};
        PlainIntersection plain(c);
        ctx.pairsReference = plain.run(log.pairs);
        ctx.triplesReference = plain.run(log.triples);

        JsonLine(out, "il_collection")
            .put("collection", name)
            .put("lists", static_cast<double>(c.lists.size()))
            .put("documents", static_cast<double>(c.universe))
            .put("postings", static_cast<double>(c.postings))
            .put("lower_bound_bits_per_posting", lowerBoundBits(c) / c.postings)
            .put("pairs", pairs)
            .put("triples", triples)
            .put("query_log", description)
            .put("pair_answers", static_cast<double>(ctx.pairsReference.count) / pairs)
            .put("triple_answers", static_cast<double>(ctx.triplesReference.count) / triples);

        List buffer;
        uint64_t sink = 0;
#ifdef HAVE_STREAMVBYTE
        StreamVByteLists svb(c);
        ctx.decodeBaseline = [&] { svb.decodeAll(c, buffer, sink); };
        ctx.decodeBaselineName = "streamvbyte";
        writeSpace(ctx, "streamvbyte", svb.bytes);
        {
            List own;
            uint64_t ownSum = 0;
            auto [decode, baseline] =
                report::timedBeside(runs, [&] { svb.decodeAll(c, own, ownSum); }, ctx.decodeBaseline);
            writeDecode(ctx, "streamvbyte", decode, baseline, ownSum != 0);
        }
#else
        ctx.decodeBaseline = [&] {
            for (const List& l : c.lists) buffer.assign(l.begin(), l.end()), sink += buffer.size();
        };
        ctx.decodeBaselineName = "plain 32-bit";
#endif
        measurePlain(ctx);
#ifdef HAVE_ROARING
        measureRoaring(ctx);
#endif
        for (const Method& m : methods(bindir)) measureIl(ctx, m, libdir, workdir);
        std::fclose(out);
        decodedSink = sink;
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "il_report: %s\n", e.what());
        return 1;
    }
}
