// cilt build, info, extract, intersect and query: one inverted-list index.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/cilt/build_runner.h"
#include "tools/cilt/commands.h"
#include "tools/cilt/failure.h"
#include "tools/cilt/il_library.h"
#include "tools/cilt/query_runner.h"
#include "tools/cilt/source_lists_file.h"
#include "tools/cilt/term_dictionary.h"
#include "tools/cilt/trace_log.h"

namespace cilt {
namespace {

using json = nlohmann::ordered_json;

// Options of the commands that open an existing index.
struct IndexOptions {
    // Empty means the method is found by detect_method from the files under base.
    std::string base;
    std::string method;  // empty: found from the files under base
    std::string options; // search options; empty: the method's default
    bool json = false;
    // Passed to ListNames so that numeric words are read as terms.
    bool terms = false;
    bool count_only = false;
    // The list words in the order given; extract uses only the first.
    std::vector<std::string> lists;
    // Path of the query log, used only by the query command.
    std::string log;
};

// library is declared before index, so it is destroyed after it; Index holds a reference to the
// library and frees its handle through it.
struct OpenIndex {
    std::unique_ptr<IlLibrary> library;
    std::unique_ptr<Index> index;
};

OpenIndex open_index(const IndexOptions& o, const CommonOptions& common, const std::string& command) {
    // An unknown or ambiguous method fails here, before the trace log is started or any library is
    // opened.
    const Method method = o.method.empty() ? detect_method(o.base) : parse_method(o.method);
    start_trace_log(o.base + ".log", common.verbose, command + " " + o.base);
    OpenIndex opened;
    opened.library = std::make_unique<IlLibrary>(method);
    opened.index = std::make_unique<Index>(*opened.library, o.base);
    // Every command that opens an index installs search options, the method's default when none
    // are given.
    const std::string options = o.options.empty() ? method_info(method).default_options : o.options;
    opened.index->set_search_options(options);
    return opened;
}

void add_index_options(CLI::App* cmd, IndexOptions& o) {
    cmd->add_option("BASE", o.base, "index base name")->required();
    // CLI11 rejects any other value while parsing, before a run function starts.
    cmd->add_option("-m,--method", o.method, "rice, vbyte or repair (default: found from the index files)")
        ->check(CLI::IsMember({"rice", "vbyte", "repair"}));
}

// ---------------------------------------------------------------- build

struct BuildOptions {
    std::string method;
    std::string lists;
    std::string base;
    std::string params;
};

uint64_t file_size(const std::string& path) {
    struct stat st;
    // A file that cannot be stat'ed counts as 0 bytes, so the listing never fails on it.
    return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

void run_build(const BuildOptions& o, const CommonOptions& common) {
    // The library is opened before the source lists are read, so an absent library fails fast.
    const Method method = parse_method(o.method);
    IlLibrary library(method);
    const std::string params = build_parameters(method, o.base, o.params);
    const SourceLists source = read_source_lists(o.lists);
    start_trace_log(o.base + ".log", common.verbose, "build -m " + o.method + " " + o.base);
    const double seconds = build_and_save(library, source, o.base, params, "building " + o.base + " (" + o.method + ")");
    // The saved index is reopened through Index, which checks its files, loads it and counts lists
    // and postings for the report below; it is declared after library, so it is destroyed first.
    Index index(library, o.base);
    // Terms stay usable by name on the index.
    const std::string terms = o.lists + kTermsSuffix;
    // The terms file beside the source lists, if any, is copied next to the index, replacing an
    // older copy.
    if (std::filesystem::exists(terms))
        std::filesystem::copy_file(terms, o.base + kTermsSuffix, std::filesystem::copy_options::overwrite_existing);
    const uint64_t bytes = index.size_bytes();
    // Bits per posting is 8·bytes/postings: 1000 bytes for 2000 postings give 4.000. With no
    // postings, 0.0 is printed instead of dividing by zero.
    std::fprintf(out(), "built %s with %s in %.2f s: %u lists, %llu postings, %llu bytes, %.3f bits/posting\n",
                 o.base.c_str(), library.name(), seconds, index.lists(), static_cast<unsigned long long>(index.postings()),
                 static_cast<unsigned long long>(bytes), index.postings() ? 8.0 * bytes / index.postings() : 0.0);
    for (const auto& file : index_files(method, o.base))
        std::fprintf(out(), "  %s (%llu bytes)\n", file.c_str(), static_cast<unsigned long long>(file_size(file)));
    // The trace path is printed only when the trace log has one.
    if (!trace_log_path().empty()) std::fprintf(out(), "library trace: %s\n", trace_log_path().c_str());
}

// ---------------------------------------------------------------- info

void run_info(const IndexOptions& o, const CommonOptions& common) {
    // The longest list comes from lengths cached at load, so the loop makes no library calls.
    OpenIndex opened = open_index(o, common, "info");
    Index& index = *opened.index;
    const uint64_t bytes = index.size_bytes();
    const uint64_t plain = index.uncompressed_bytes();
    unsigned longest = 0;
    for (unsigned id = 0; id < index.lists(); ++id) longest = std::max(longest, index.length(id));
    const double bpp = index.postings() ? 8.0 * bytes / index.postings() : 0.0;
    json files = json::array();
    // The file list is built once as JSON; the text output below reads back from it.
    for (const auto& file : index_files(opened.library->method(), o.base))
        files.push_back({{"file", file}, {"bytes", file_size(file)}});
    if (o.json) {
        json j = {{"base", o.base},       {"method", opened.library->name()}, {"lists", index.lists()},
                  {"postings", index.postings()}, {"longest_list", longest}, {"bytes", bytes},
                  {"uncompressed_bytes", plain}, {"bits_per_posting", bpp}, {"files", files},
                  {"build_parameters", opened.library->parameters()}};
        std::fprintf(out(), "%s\n", j.dump(2).c_str());
        return;
    }
    std::fprintf(out(), "index           %s\nmethod          %s\nlists           %u\npostings        %llu\n"
                        "longest list    %u\nsize            %llu bytes (%.3f bits/posting)\nuncompressed    %llu bytes\n",
                 o.base.c_str(), opened.library->name(), index.lists(), static_cast<unsigned long long>(index.postings()),
                 longest, static_cast<unsigned long long>(bytes), bpp, static_cast<unsigned long long>(plain));
    for (const auto& file : files)
        std::fprintf(out(), "file            %s (%llu bytes)\n", file["file"].get<std::string>().c_str(),
                     static_cast<unsigned long long>(file["bytes"].get<uint64_t>()));
}

// ---------------------------------------------------------------- extract, intersect

std::vector<uint32_t> resolve_lists(const IndexOptions& o) {
    // Each word becomes a list id, in the order given, through the terms file under BASE.
    ListNames names(o.base + kTermsSuffix, o.terms);
    std::vector<uint32_t> ids;
    for (const auto& word : o.lists) ids.push_back(names.resolve(word));
    return ids;
}

void print_ids(const std::vector<uint32_t>& ids, bool count_only) {
    // With -c only the count is printed, for example "0" for an empty result.
    if (count_only) {
        std::fprintf(out(), "%zu\n", ids.size());
        return;
    }
    for (uint32_t id : ids) std::fprintf(out(), "%u\n", id);
}

void run_extract(const IndexOptions& o, const CommonOptions& common) {
    OpenIndex opened = open_index(o, common, "extract");
    const std::vector<uint32_t> ids = resolve_lists(o);
    std::vector<uint32_t> list;
    {
        LibraryCall call(std::string("the ") + opened.library->name() + " library, extracting a list,");
        // LIST expects one value, so ids[0] is the only id; Index::extract checks its range.
        list = opened.index->extract(ids[0]);
    }
    print_ids(list, o.count_only);
}

void run_intersect(const IndexOptions& o, const CommonOptions& common) {
    // A single list is rejected before the index is loaded.
    if (o.lists.size() < 2) throw UsageError("intersect needs at least two lists");
    OpenIndex opened = open_index(o, common, "intersect");
    const std::vector<uint32_t> ids = resolve_lists(o);
    // Called only for its range check, so an out-of-range id fails before the library-call scope
    // opens.
    for (uint32_t id : ids) opened.index->length(id);
    std::vector<uint32_t> common_ids;
    {
        LibraryCall call(std::string("the ") + opened.library->name() + " library, intersecting,");
        common_ids = opened.index->intersect(ids);
    }
    print_ids(common_ids, o.count_only);
}

// ---------------------------------------------------------------- query

json percentiles_json(const Percentiles& p) {
    // The _us keys reflect that the Percentiles come from the runner's per-query times in
    // microseconds.
    return {{"queries", p.count}, {"mean_us", p.mean}, {"p50_us", p.p50}, {"p90_us", p.p90}, {"p99_us", p.p99},
            {"max_us", p.max}};
}

void run_query(const IndexOptions& o, const CommonOptions& common) {
    // The log is read before the index is opened, so a bad log fails without loading the library.
    const std::vector<Query> queries = read_query_log(o.log);
    OpenIndex opened = open_index(o, common, "query");
    // Recomputed the same way open_index chose them, so the report names the options actually
    // installed.
    const std::string options = o.options.empty() ? method_info(opened.library->method()).default_options : o.options;
    const LogRun run = run_query_log(*opened.index, queries);
    // run.done counts the queries completed before the failure, so +1 names the failing one: 41
    // done reports "query 42".
    if (!run.failure.empty()) throw Failure(run.failure + " (query " + std::to_string(run.done + 1) + " of " + o.log + ")");
    // Two-term queries and N-term queries are summarised separately.
    const Percentiles pairs = percentiles(run.pair_us), multi = percentiles(run.multi_us);
    if (o.json) {
        json j = {{"base", o.base},         {"method", opened.library->name()}, {"options", options},
                  {"log", o.log},           {"queries", run.done},              {"results", run.results},
                  {"checksum", run.checksum.hex()}, {"two_term", percentiles_json(pairs)},
                  {"n_term", percentiles_json(multi)}};
        std::fprintf(out(), "%s\n", j.dump(2).c_str());
        return;
    }
    std::fprintf(out(), "%s (%s, options \"%s\"): %zu queries, %llu documents found, checksum %s\n", o.base.c_str(),
                 opened.library->name(), options.c_str(), run.done, static_cast<unsigned long long>(run.results),
                 run.checksum.hex().c_str());
    std::fprintf(out(), "%-8s %8s %10s %10s %10s %10s %10s\n", "terms", "queries", "mean us", "p50 us", "p90 us",
                 "p99 us", "max us");
    // A row is printed only when its class of queries had at least one query.
    auto row = [](const char* name, const Percentiles& p) {
        if (p.count)
            std::fprintf(out(), "%-8s %8zu %10.1f %10.1f %10.1f %10.1f %10.1f\n", name, p.count, p.mean, p.p50, p.p90,
                         p.p99, p.max);
    };
    row("2", pairs);
    row("N", multi);
}

}  // namespace

void add_index_commands(CLI::App& app, CommonOptions& common) {
    // Each command's options live in a shared_ptr captured by its callback, because CLI11 writes
    // into their fields during parsing, after this function returns. common is captured by
    // reference and must outlive the parse.
    auto b = std::make_shared<BuildOptions>();
    auto* build = app.add_subcommand("build", "Build an index of source lists with one method and save it under BASE");
    build->add_option("-m,--method", b->method, "rice, vbyte or repair")
        ->required()
        ->check(CLI::IsMember({"rice", "vbyte", "repair"}));
    build->add_option("LISTS", b->lists, "source-lists file")->required();
    build->add_option("BASE", b->base, "base name of the index files")->required();
    build->add_option("--params", b->params,
                      "build parameters of the library, e.g. \"minbcssize=10\" (vbyte) or \"repairBreak=59\" (repair)");
    build->callback([b, &common] { run_build(*b, common); });

    auto i = std::make_shared<IndexOptions>();
    auto* info = app.add_subcommand("info", "Describe an index: method, lists, postings, size");
    add_index_options(info, *i);
    info->add_flag("--json", i->json, "print one JSON object");
    info->callback([i, &common] { run_info(*i, common); });

    auto e = std::make_shared<IndexOptions>();
    auto* extract = app.add_subcommand("extract", "Print the document ids of one list, one per line");
    add_index_options(extract, *e);
    // Exactly one value, which is why run_extract reads only ids[0].
    extract->add_option("LIST", e->lists, "list id, or a term of BASE.terms")->required()->expected(1);
    extract->add_flag("-t,--terms", e->terms, "read LIST as a term even when it is a number");
    extract->add_flag("-c,--count", e->count_only, "print only the number of ids");
    extract->callback([e, &common] { run_extract(*e, common); });

    auto x = std::make_shared<IndexOptions>();
    auto* intersect = app.add_subcommand("intersect", "Print the documents common to two or more lists, one per line");
    add_index_options(intersect, *x);
    // Any number of values; the check for at least two is made in run_intersect and again in
    // Index::intersect.
    intersect->add_option("LISTS", x->lists, "list ids or terms of BASE.terms")->required();
    intersect->add_option("--options", x->options,
                          "search options, e.g. \"int2=svs; fsearch=seqM\" (default per method: rice and vbyte "
                          "\"int2=merge; intn=merge\", repair \"int2=skip; intn=skip\")");
    intersect->add_flag("-t,--terms", x->terms, "read every list as a term, numbers included");
    intersect->add_flag("-c,--count", x->count_only, "print only the number of documents");
    intersect->callback([x, &common] { run_intersect(*x, common); });

    auto q = std::make_shared<IndexOptions>();
    auto* query = app.add_subcommand("query", "Run a query log; report per-query time percentiles and a checksum");
    add_index_options(query, *q);
    query->add_option("LOG", q->log, "query log (one query of list ids per line)")->required();
    query->add_option("--options", q->options, "search options (default per method as for intersect)");
    query->add_flag("--json", q->json, "print one JSON object");
    query->callback([q, &common] { run_query(*q, common); });
}

}  // namespace cilt
