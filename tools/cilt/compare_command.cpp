// cilt compare LISTS LOG: every available method, every search option set,
// one table, answers checked against the source lists, a size plot.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/cilt/build_runner.h"
#include "tools/cilt/commands.h"
#include "tools/cilt/failure.h"
#include "tools/cilt/il_library.h"
#include "tools/cilt/progress.h"
#include "tools/cilt/query_runner.h"
#include "tools/cilt/size_plot.h"
#include "tools/cilt/source_lists_file.h"
#include "tools/cilt/trace_log.h"

namespace cilt {
namespace {

using json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// budget is in seconds per query set; run_set treats 0 or less as no limit.
struct CompareOptions {
    std::string lists;
    std::string log;
    std::string work;
    std::vector<std::string> methods;
    double budget = 10;
    bool json = false;
};

// The answers every method must give, straight from the source lists.
std::vector<uint64_t> reference_answers(const SourceLists& s, const std::vector<Query>& queries) {
    std::vector<uint64_t> answers;
    std::vector<uint32_t> common, next;
    for (const Query& q : queries) {
        common.assign(s.ids(q[0]), s.ids(q[0]) + s.length(q[0]));
        for (size_t k = 1; k < q.size(); ++k) {
            next.clear();
            std::set_intersection(common.begin(), common.end(), s.ids(q[k]), s.ids(q[k]) + s.length(q[k]),
                                  std::back_inserter(next));
            // swap reuses both buffers across terms and queries instead of reallocating.
            common.swap(next);
        }
        Checksum one;
        one.add(common);
        answers.push_back(one.value);
    }
    return answers;
}

// How one query set fared on one option set.
struct SetResult {
    // Stays NaN until a query finishes; format prints it as "-" and the JSON output gets null.
    double us_per_query = NAN;
    size_t done = 0, total = 0;
    size_t first_difference = 0;  // 1-based; 0 when none
    std::string refusal;          // the library's message when it refused
};

// One record per query from the child that runs a set.
struct QueryRecord {
    double us;
    uint64_t answer;
};

// Runs the queries in a child process that is killed when the time limit
// passes: one query can take far longer than the limit (a set-versus-set
// search that decodes the long list for every probe), and a library fault
// then costs only this set.
SetResult run_set(Index& index, const std::vector<Query>& queries, const std::vector<uint64_t>& reference,
                  double limit) {
    SetResult r;
    r.total = queries.size();
    // An empty set returns at once with total 0, which answers_text shows as blank.
    if (queries.empty()) return r;
    for (const Query& q : queries)
        for (uint32_t id : q) index.length(id);
    int channel[2];
    if (pipe(channel) != 0) throw Failure("cannot create a pipe");
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) throw Failure("cannot fork");
    if (child == 0) {
        close(channel[0]);
        LibraryCall call(std::string("the ") + index.library().name() + " library, running queries,");
        for (const Query& q : queries) {
            const auto before = Clock::now();
            std::vector<uint32_t> answer;
            try {
                answer = index.intersect(q);
            } catch (const Failure& refusal) {
                const std::string text = refusal.what();
                const QueryRecord mark{-1, text.size()};
                if (write(channel[1], &mark, sizeof mark) != sizeof mark ||
                    write(channel[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
                    _exit(1);
                // The child stops at the first refusal, so later queries are not run.
                break;
            }
            Checksum one;
            one.add(answer);
            const QueryRecord record{std::chrono::duration<double, std::micro>(Clock::now() - before).count(), one.value};
            if (write(channel[1], &record, sizeof record) != sizeof record) _exit(1);
        }
        std::fflush(nullptr);
        _exit(0);
    }
    close(channel[1]);
    // A limit of 0 or less becomes a deadline 1e9 seconds away, which in effect means none.
    const auto deadline = Clock::now() + std::chrono::duration<double>(limit > 0 ? limit : 1e9);
    std::string bytes;
    double total_us = 0;
    bool refused = false;
    for (;;) {
        const double left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd wait{channel[0], POLLIN, 0};
        // Waits at most a second. The added 1 ms keeps truncation from ever giving a zero timeout
        // that would spin. On timeout the loop rechecks the deadline.
        if (poll(&wait, 1, static_cast<int>(std::min(left, 1000.0)) + 1) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        // 0 is end-of-file: the child exited or closed the pipe after its last record.
        if (got <= 0) break;
        bytes.append(buffer, got);
        // Consume whole records.
        size_t used = 0;
        // A read can end mid-record, and the partial tail waits in bytes for the next read. With
        // records of s bytes and 2s + 8 bytes buffered, two records are consumed and 8 bytes wait.
        while (bytes.size() - used >= sizeof(QueryRecord)) {
            QueryRecord record;
            std::memcpy(&record, bytes.data() + used, sizeof record);
            if (record.us < 0) {
                // The message has not fully arrived, so the mark is left unconsumed and more is
                // read.
                if (bytes.size() - used - sizeof record < record.answer) break;
                r.refusal = bytes.substr(used + sizeof record, record.answer);
                // Anything after the message is discarded; the child sends nothing more after a
                // refusal.
                used = bytes.size();
                refused = true;
                break;
            }
            used += sizeof record;
            // Records arrive in query order, so reference[r.done] is this query's answer. Only the
            // first mismatch is kept, 1-based.
            if (!r.first_difference && record.answer != reference[r.done]) r.first_difference = r.done + 1;
            total_us += record.us;
            ++r.done;
        }
        bytes.erase(0, used);
        if (refused) break;
    }
    close(channel[0]);
    // The child is killed in every case. One past the deadline is stopped; one that already exited
    // is only reaped.
    kill(child, SIGKILL);
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // SIGKILL is the parent's own kill and is not reported. Any other signal that arrives before
    // all queries finished is reported as a crash.
    if (r.done < r.total && r.refusal.empty() && WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
        r.refusal = std::string("crashed with signal ") + strsignal(WTERMSIG(status));
    // Averaged over finished queries only, so a set cut short reports its partial mean.
    if (r.done) r.us_per_query = total_us / r.done;
    return r;
}

// The checks run in this order: options not set, outright refusal, a difference, a refusal after
// some answers, nothing in time, a time cut, full agreement. For 5 of 10 done with refusal "a.idx:
// query failed: too many lists", the text is "same 5/10, then too many lists".
std::string answers_text(const SetResult& r) {
    if (r.total == 0) return "";
    // Refusals carrying code 40 or 41 are shown as options that do not apply rather than as
    // errors.
    if (r.refusal.find("(code 40)") != std::string::npos || r.refusal.find("(code 41)") != std::string::npos)
        return "not set by these options";
    // The library's message without the file prefix cilt adds.
    const size_t cut = r.refusal.find("failed: ");
    const std::string refusal = cut == std::string::npos ? r.refusal : r.refusal.substr(cut + 8);
    if (!refusal.empty() && r.done == 0) return "refused: " + refusal;
    if (r.first_difference) return "DIFFER at query " + std::to_string(r.first_difference);
    const std::string same = "same " + std::to_string(r.done) + "/" + std::to_string(r.total);
    if (!refusal.empty()) return same + ", then " + refusal;
    if (r.done == 0) return "none within the time limit";
    if (r.done < r.total) return same + " (time limit)";
    return same;
}

struct Row {
    std::string method, options;
    // True on a method's first row. The table prints method-wide columns only there, and
    // methods_run counts it.
    bool first_of_method = false;
    std::string note;  // a method that could not run
    double bits_per_posting = NAN, build_seconds = NAN, decode_ns = NAN;
    bool decode_ok = true;
    SetResult pairs, multi;
};

// Queries of exactly two ids go to pairs and all others to multi. Each reference answer follows
// its query, so the indexes stay aligned.
void split_log(const std::vector<Query>& all, const std::vector<uint64_t>& ref, std::vector<Query>& pairs,
               std::vector<uint64_t>& pair_ref, std::vector<Query>& multi, std::vector<uint64_t>& multi_ref) {
    for (size_t k = 0; k < all.size(); ++k) {
        (all[k].size() == 2 ? pairs : multi).push_back(all[k]);
        (all[k].size() == 2 ? pair_ref : multi_ref).push_back(ref[k]);
    }
}

// snprintf truncates anything longer than the 32-character buffer.
std::string format(double value, const char* printf_format) {
    if (std::isnan(value)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, printf_format, value);
    return text;
}

void run_compare(const CompareOptions& o, const CommonOptions& common) {
    const SourceLists source = read_source_lists(o.lists);
    const std::vector<Query> queries = read_query_log(o.log);
    // Every list id is checked before any build, so a bad log fails fast with a 1-based query
    // number.
    for (size_t k = 0; k < queries.size(); ++k)
        for (uint32_t id : queries[k])
            if (id >= source.lists())
                fail_file(o.log, "query " + std::to_string(k + 1) + " names list " + std::to_string(id) + " but " +
                                     o.lists + " has " + std::to_string(source.lists()) + " lists");
    // Defaults to LISTS.compare beside the source lists; the folder is created if absent.
    const std::string work = o.work.empty() ? o.lists + ".compare" : o.work;
    std::filesystem::create_directories(work);
    start_trace_log(work + "/compare.log", common.verbose, "compare " + o.lists + " " + o.log);

    std::vector<uint32_t> lengths(source.lists());
    double bound_bits = 0;
    // The bound sums log2 C(u, n) over the lists. A list of 2 among 4 documents adds log2 6, about
    // 2.585 bits.
    for (uint32_t id = 0; id < source.lists(); ++id) {
        lengths[id] = source.length(id);
        bound_bits += log2_binomial(source.documents, lengths[id]);
    }
    const uint64_t postings = source.postings();
    // With no postings the bound is 0, which also blanks the "x bound" column.
    const double bound = postings ? bound_bits / postings : 0;

    std::vector<Query> pairs, multi;
    std::vector<uint64_t> pair_ref, multi_ref;
    // Reference answers are computed once from the source lists and split along with the queries.
    split_log(queries, reference_answers(source, queries), pairs, pair_ref, multi, multi_ref);
    if (!o.json)
        std::fprintf(out(), "compare: %u lists, %llu postings, %llu documents; %zu 2-term and %zu N-term queries\n",
                 source.lists(), static_cast<unsigned long long>(postings),
                 static_cast<unsigned long long>(source.documents), pairs.size(), multi.size());

    std::vector<Row> rows;
    std::vector<std::pair<std::string, SizeCurve>> curves;
    for (const auto& info : all_methods()) {
        // --methods filters by name, and unlisted methods get no row at all.
        if (!o.methods.empty() && std::find(o.methods.begin(), o.methods.end(), info.name) == o.methods.end()) continue;
        Row base_row;
        base_row.method = info.name;
        base_row.first_of_method = true;
        // A missing library, or missing Re-Pair programs, gives a one-line note row instead of
        // failing the command.
        if (!IlLibrary::available(info.method)) {
            base_row.note = std::string("not available: ") + info.library + " is not installed beside cilt";
            rows.push_back(base_row);
            continue;
        }
        if (info.method == Method::repair && !RepairPrograms::missing().empty()) {
            base_row.note = "not available: build programs missing beside cilt (" + RepairPrograms::missing() + ")";
            rows.push_back(base_row);
            continue;
        }
        const std::string base = work + "/" + info.name;
        // A Failure anywhere below becomes a note row for the method. Option rows already added
        // stay in the table ahead of it.
        try {
            IlLibrary library(info.method);
            base_row.build_seconds =
                build_and_save(library, source, base, build_parameters(info.method, base, ""), std::string("building ") + info.name);
            Index index(library, base);
            // Computed as 8 * size in bytes / postings, so a 1000-byte index over 4000 postings is
            // 2 bits per posting.
            base_row.bits_per_posting = postings ? 8.0 * index.size_bytes() / postings : 0;
            {
                Step step(std::string("decoding every ") + info.name + " list");
                LibraryCall call(std::string("the ") + info.name + " library, decoding lists,");
                const auto start = Clock::now();
                // Every list is decoded and compared with the source, and the per-posting time
                // includes the comparison.
                for (uint32_t id = 0; id < source.lists(); ++id) {
                    const std::vector<uint32_t> list = index.extract(id);
                    if (!std::equal(list.begin(), list.end(), source.ids(id), source.ids(id) + source.length(id)))
                        base_row.decode_ok = false;
                }
                base_row.decode_ns = postings ? std::chrono::duration<double, std::nano>(Clock::now() - start).count() / postings : 0;
            }
            // Re-Pair's curve comes from the base name and the list lengths; the other methods'
            // curves come from the library and the open handle.
            curves.emplace_back(info.name, info.method == Method::repair
                                               ? repair_curve(base, lengths, source.documents)
                                               : bell_curve(library, index.handle(), base + ".bell.m"));
            bool first = true;
            for (const char* options : info.option_sets) {
                // Each option row copies the method-wide figures, but only the first row prints
                // them.
                Row row = base_row;
                row.first_of_method = first;
                first = false;
                row.options = options;
                // Both query sets run under the same options, each with its own time limit.
                index.set_search_options(options);
                Step step(std::string("querying ") + info.name + " \"" + options + "\"");
                row.pairs = run_set(index, pairs, pair_ref, o.budget);
                row.multi = run_set(index, multi, multi_ref, o.budget);
                rows.push_back(row);
            }
        } catch (const Failure& failure) {
            base_row.note = std::string("failed: ") + failure.what();
            rows.push_back(base_row);
        }
    }
    curves.emplace_back("bound", bound_curve(lengths, source.documents));
    const std::string png = work + "/sizes.png";
    // An empty result means the plot was written; otherwise it holds the reason, which is printed
    // instead.
    const std::string plot_problem = plot_sizes(png, curves);

    // Agreement: every answer given equals the source lists' answer.
    bool all_same = true, any_partial = false;
    size_t methods_run = 0;
    // Note rows are skipped, and methods_run counts methods that reached their first option row.
    // Any difference or wrong decode clears all_same. A set cut short without a refusal marks the
    // verdict as partial.
    for (const Row& r : rows) {
        if (!r.note.empty()) continue;
        methods_run += r.first_of_method;
        all_same = all_same && r.decode_ok && !r.pairs.first_difference && !r.multi.first_difference;
        any_partial = any_partial || (r.pairs.refusal.empty() && r.pairs.done < r.pairs.total) ||
                      (r.multi.refusal.empty() && r.multi.done < r.multi.total);
    }
    Checksum whole;
    // Folds the reference answers, pairs first and then multi, by xor and multiply, so the
    // checksum depends on their order.
    for (uint64_t a : pair_ref) whole.value = (whole.value ^ a) * 0x100000001b3ull;
    for (uint64_t a : multi_ref) whole.value = (whole.value ^ a) * 0x100000001b3ull;
    std::string verdict =
        all_same ? "answers: every method and option set returned the same answers as the source lists (checksum " +
                       whole.hex() + ")" + (any_partial ? "; some sets ran out of time and were checked on the queries they ran" : "")
                 : "answers: DIFFERENCES found (see the rows marked DIFFER or decode wrong)";
    // Overrides the verdict, since with no method run the agreement would hold vacuously.
    if (methods_run == 0) verdict = "answers: no method could run";

    if (o.json) {
        json j = {{"lists", source.lists()}, {"postings", postings}, {"documents", source.documents},
                  {"lower_bound_bits_per_posting", bound}, {"two_term_queries", pairs.size()},
                  {"n_term_queries", multi.size()}, {"same_answers", all_same && methods_run > 0},
                  {"checksum", whole.hex()}, {"plot", plot_problem.empty() ? png : ""}};
        json rows_json = json::array();
        // NaN has no JSON number form, so it becomes null.
        auto num = [](double v) { return std::isnan(v) ? json(nullptr) : json(v); };
        for (const Row& r : rows) {
            json row = {{"method", r.method}, {"options", r.options}};
            // Failed or unavailable methods carry only the method, empty options and the note.
            if (!r.note.empty()) row["note"] = r.note;
            else
                row.update({{"bits_per_posting", num(r.bits_per_posting)}, {"build_seconds", num(r.build_seconds)},
                            {"decode_ns_per_posting", num(r.decode_ns)}, {"decode_ok", r.decode_ok},
                            {"two_term_us_per_query", num(r.pairs.us_per_query)}, {"two_term_answers", answers_text(r.pairs)},
                            {"n_term_us_per_query", num(r.multi.us_per_query)}, {"n_term_answers", answers_text(r.multi)}});
            rows_json.push_back(row);
        }
        j["rows"] = rows_json;
        std::fprintf(out(), "%s\n", j.dump(2).c_str());
    } else {
        std::fprintf(out(), "lower bound sum log2 C(u,n) over all lists: %.3f bits/posting (u = %llu documents)\n\n", bound,
                     static_cast<unsigned long long>(source.documents));
        std::fprintf(out(), "%-7s %-34s %9s %7s %8s %10s %9s %-16s %9s %-16s\n", "method", "search options", "bits/post",
                     "x bound", "build s", "decode ns", "2-list us", "2-list answers", "N-list us", "N-list answers");
        for (const Row& r : rows) {
            if (!r.note.empty()) {
                std::fprintf(out(), "%-7s %s\n", r.method.c_str(), r.note.c_str());
                continue;
            }
            const bool f = r.first_of_method;
            // Method-wide columns appear only on a method's first row. The "x bound" ratio is left
            // blank when the bound is 0.
            std::fprintf(out(), "%-7s %-34s %9s %7s %8s %10s %9s %-16s %9s %-16s\n", f ? r.method.c_str() : "",
                         r.options.c_str(), f ? format(r.bits_per_posting, "%.3f").c_str() : "",
                         f && bound > 0 ? format(r.bits_per_posting / bound, "%.2f").c_str() : "",
                         f ? format(r.build_seconds, "%.2f").c_str() : "",
                         f ? (format(r.decode_ns, "%.2f") + (r.decode_ok ? "" : " WRONG")).c_str() : "",
                         format(r.pairs.us_per_query, "%.1f").c_str(), answers_text(r.pairs).c_str(),
                         format(r.multi.us_per_query, "%.1f").c_str(), answers_text(r.multi).c_str());
        }
        std::fprintf(out(), "\n%s\n", verdict.c_str());
        if (plot_problem.empty()) std::fprintf(out(), "plot: %s\n", png.c_str());
        else std::fprintf(out(), "plot: none (%s)\n", plot_problem.c_str());
        std::fprintf(out(), "indexes and library trace: %s\n", work.c_str());
    }
    // Thrown after the report is printed, so the output stays complete while the command still
    // fails.
    if (!all_same || methods_run == 0) throw Failure(verdict);
}

}  // namespace

// The callback captures common by reference, so common must outlive the parse; the options
// themselves live in the shared pointer.
void add_compare_command(CLI::App& app, CommonOptions& common) {
    auto o = std::make_shared<CompareOptions>();
    auto* cmd = app.add_subcommand(
        "compare",
        "Build every available method, run every search option set on a query log, and print one table: bits per "
        "posting beside the lower bound, build time, decode speed, 2-list and N-list query times, and whether all "
        "answers agree; writes a PNG plot of compressed size against list length");
    cmd->add_option("LISTS", o->lists, "source-lists file")->required();
    cmd->add_option("LOG", o->log, "query log")->required();
    cmd->add_option("--work", o->work, "folder for the indexes, the plot and the log (default LISTS.compare)");
    // Comma-separated, and limited to the three known method names.
    cmd->add_option("--methods", o->methods, "methods to compare (default: every available one)")
        ->delimiter(',')
        ->check(CLI::IsMember({"rice", "vbyte", "repair"}));
    cmd->add_option("--time-limit", o->budget, "seconds per option set and query kind before the rest is skipped (0: none)")
        ->capture_default_str();
    cmd->add_flag("--json", o->json, "print one JSON object instead of the table");
    cmd->callback([o, &common] { run_compare(*o, common); });
}

}  // namespace cilt
