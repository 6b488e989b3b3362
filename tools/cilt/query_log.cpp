// The query log: reading it, drawing one from source lists (cilt queries),
// and the checksum of answers.
#include "tools/cilt/query_log.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "tools/cilt/commands.h"
#include "tools/cilt/failure.h"
#include "tools/cilt/source_lists_file.h"
#include "tools/cilt/term_dictionary.h"
#include "tools/cilt/trace_log.h"

namespace cilt {

// Lines are numbered from 1 so that errors point at the right line; blank lines and lines whose
// first non-blank character is '#' are skipped.
std::vector<Query> read_query_log(const std::string& file) {
    std::ifstream in(file);
    if (!in) fail_file_errno(file, "cannot open the query log");
    std::vector<Query> queries;
    std::string line;
    size_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        // Any character other than digits, spaces, tabs and carriage returns rejects the line, so
        // signs and other separators never reach the number parsing.
        if (line.find_first_not_of("0123456789 \t\r") != std::string::npos)
            fail_file(file, "line " + std::to_string(number) + " is not a query of list ids");
        std::istringstream words(line);
        Query query;
        unsigned long long id;
        while (words >> id) {
            // Ids are read as unsigned long long and checked against the 32-bit range, so
            // 4294967296 fails instead of wrapping to 0.
            if (id > UINT32_MAX) fail_file(file, "line " + std::to_string(number) + ": list id too large");
            query.push_back(static_cast<uint32_t>(id));
        }
        // Duplicate ids within a line are kept; only the count is checked.
        if (query.size() < 2) fail_file(file, "line " + std::to_string(number) + " has fewer than two list ids");
        queries.push_back(std::move(query));
    }
    // A log made only of comments and blank lines counts as empty too.
    if (queries.empty()) fail_file(file, "empty query log");
    return queries;
}

// Each word is mixed one byte at a time, low byte first: XOR into value, then multiply. The length
// goes in before the ids, so the answers {1,2},{3} and {1},{2,3} give different checksums.
void Checksum::add(const std::vector<uint32_t>& answer) {
    auto mix = [this](uint32_t word) {
        for (int byte = 0; byte < 4; ++byte) {
            value ^= (word >> (8 * byte)) & 0xff;
            value *= 0x100000001b3ull;
        }
    };
    mix(static_cast<uint32_t>(answer.size()));
    for (uint32_t id : answer) mix(id);
}

std::string Checksum::hex() const {
    // Sixteen hex digits plus the terminating NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

namespace {

struct QueriesOptions {
    std::string lists;
    std::string log;
    unsigned pairs = 1000;
    unsigned multi = 200;
    unsigned multi_terms = 3;
    unsigned seed = 1;
};

// Terms drawn with probability proportional to their list lengths (their
// document frequencies), distinct within a query.
void run_queries(const QueriesOptions& o) {
    const SourceLists source = read_source_lists(o.lists);
    // The weights are list lengths, so empty lists get weight zero and are never drawn.
    std::vector<double> weights(source.lists());
    unsigned usable = 0;
    for (uint32_t id = 0; id < source.lists(); ++id) {
        weights[id] = source.length(id);
        usable += source.length(id) > 0;
    }
    // The most distinct terms any query needs: with multi = 200 and 3 terms this is 3, and with
    // multi = 0 it is 2.
    const unsigned widest = std::max(o.multi ? o.multi_terms : 2u, o.pairs ? 2u : 0u);
    // emit keeps drawing until it has that many distinct ids, so with fewer non-empty lists than
    // this it could never finish.
    if (usable < widest)
        fail_file(o.lists, "too few non-empty lists (" + std::to_string(usable) + ") for queries of " +
                               std::to_string(widest) + " terms");
    std::mt19937_64 random(o.seed);
    std::discrete_distribution<uint32_t> draw(weights.begin(), weights.end());
    std::FILE* f = std::fopen(o.log.c_str(), "w");
    if (f == nullptr) fail_file_errno(o.log, "cannot create");
    std::fprintf(f, "# query log of %s: %u pairs, %u queries of %u terms, seed %u, terms weighted by list length\n",
                 o.lists.c_str(), o.pairs, o.multi, o.multi_terms, o.seed);
    // Draws with replacement and discards repeats, printing the ids in the order they were first
    // drawn.
    auto emit = [&](unsigned terms) {
        std::set<uint32_t> chosen;
        std::vector<uint32_t> order;
        while (chosen.size() < terms) {
            const uint32_t id = draw(random);
            if (chosen.insert(id).second) order.push_back(id);
        }
        for (size_t k = 0; k < order.size(); ++k) std::fprintf(f, k ? " %u" : "%u", order[k]);
        std::fputc('\n', f);
    };
    // All pair queries come first, then the N-term ones; the same seed and lists give the same
    // log.
    for (unsigned q = 0; q < o.pairs; ++q) emit(2);
    for (unsigned q = 0; q < o.multi; ++q) emit(o.multi_terms);
    if (std::fclose(f) != 0) fail_file_errno(o.log, "write error");
    std::fprintf(out(), "wrote %s: %u pairs and %u queries of %u terms (seed %u)\n", o.log.c_str(), o.pairs, o.multi,
                 o.multi_terms, o.seed);
}

}  // namespace

void add_queries_command(CLI::App& app, CommonOptions&) {
    auto o = std::make_shared<QueriesOptions>();
    auto* cmd = app.add_subcommand("queries",
                                   "Draw a query log of 2-term and N-term queries from source lists, terms weighted "
                                   "by their document frequency");
    cmd->add_option("LISTS", o->lists, "source-lists file")->required();
    cmd->add_option("LOG", o->log, "query log to write")->required();
    cmd->add_option("--pairs", o->pairs, "number of 2-term queries")->capture_default_str();
    cmd->add_option("--multi", o->multi, "number of N-term queries")->capture_default_str();
    cmd->add_option("--terms", o->multi_terms, "N, terms of each N-term query")
        ->check(CLI::Range(3u, 10000u))
        ->capture_default_str();
    cmd->add_option("--seed", o->seed, "random seed")->capture_default_str();
    cmd->callback([o] { run_queries(*o); });
}

}  // namespace cilt
