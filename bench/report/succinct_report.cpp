// Succinct structures beside sdsl, in cache (2^20 bits) and out of cache
// (2^30 bits): rank and select on a random bit vector of density 1/2
// (BitRankW32Int with directory factors 20 and 4 against rank_support_v,
// rank_support_v5 and select_support_mcl), and range-minimum queries over
// random ints filling the same number of bits (RMQ_succinct against
// rmq_succinct_sct).  Query times alternate run by run with the sdsl
// structure they are compared to; build times likewise.
//
// Usage: succinct_report OUT.jsonl RUNS LOG2BITS...
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/report/measure.h"
#include "succinct/RMQ_succinct.h"
#include "succinct/bitrankw32int.h"

#ifdef WITH_SDSL
#include <sdsl/bit_vectors.hpp>
#include <sdsl/rank_support.hpp>
#include <sdsl/rmq_support.hpp>
#include <sdsl/select_support.hpp>
#endif

using report::JsonLine;
using report::Spread;

namespace {

// Each timed run answers this many queries (2^20); nsPerQuery divides run seconds by the same
// count.
const unsigned kQueries = 1u << 20;
// Each query loop stores its sum here; the write to a volatile cannot be dropped, so the queries
// it depends on stay in the timed code.
volatile uint64_t sink;

// Heap bytes in use: the space of structures that do not report their own.
size_t heapBytes() {
    // In glibc's mallinfo2, uordblks counts bytes in allocated chunks and hblkhd bytes in mmapped
    // blocks; adding both lets large allocations count too.
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// A figure of ours and, when sdsl is there, of its counterpart.
struct Row {
    std::string structure, operation, ours, theirs;
    double bits;
    Spread mine, base;
    // Without sdsl, theirs stays empty and write leaves out every sdsl field, so the -1 default is
    // never printed.
    double mineSpace = 0, baseSpace = -1;  // overhead in bits per bit or per element
    void write(FILE* out) const {
        JsonLine line(out, "succinct");
        line.put("structure", structure)
            .put("operation", operation)
            .put("log2_bits", bits)
            .put("ours", ours)
            .put("value", mine)
            .put("space", mineSpace);
        // The ratio is our median over sdsl's, so below 1 means ours is faster; in the select
        // build row, mine is all zeros and the ratio is 0.
        if (!theirs.empty())
            line.put("sdsl", theirs).put("sdsl_value", base).put("sdsl_space", baseSpace).put("ratio", mine.median / base.median);
    }
};

// Converts run seconds to nanoseconds per query; e.g. a median of 0.05 s over 1048576 queries
// gives about 47.7 ns.
Spread nsPerQuery(const Spread& s) { return {s.median * 1e9 / kQueries, s.min * 1e9 / kQueries, s.max * 1e9 / kQueries}; }

void bitVectors(unsigned log2bits, int runs, FILE* out) {
    // main limits log2bits to 12..31, so n is at most 2^31 and the cap on the next line never
    // applies: length always equals n.
    const uint64_t n = 1ull << log2bits;
    // BitRankW32Int counts lengths in 32 bits: the largest vector is 2^32 - 1.
    const unsigned length = static_cast<unsigned>(std::min<uint64_t>(n, 0xFFFFFFFFu));
    // One word more than the n bits need; e.g. 2^20 bits take 32768 words and 32769 are allocated,
    // with the extra one zeroed below.
    std::vector<uint32_t> words(n / 32 + 1);
    // Seeding with log2bits gives the same vector, positions and ranks for a given size on every
    // run of the program.
    std::mt19937_64 gen(log2bits);
    // Each word keeps the low 32 bits of a 64-bit draw, so about half the bits are set.
    for (auto& w : words) w = static_cast<uint32_t>(gen());
    words.back() = 0;
    std::vector<unsigned> positions(kQueries), ranks(kQueries);
    std::uniform_int_distribution<unsigned> pos(0, length - 1);
    for (auto& p : positions) p = pos(gen);
    const double bits = log2bits;

    for (unsigned factor : {20u, 4u}) {
        std::unique_ptr<BitRankW32Int> ours;
        auto buildOurs = [&] { ours.reset(new BitRankW32Int(words.data(), length, false, factor)); };
        const std::string name = "BitRankW32Int f=" + std::to_string(factor);
        unsigned ones = 0;
#ifdef WITH_SDSL
        // (length + 7) / 8 bytes cover every bit of the vector; e.g. 2^20 bits copy 131072 bytes.
        sdsl::bit_vector bv(length, 0);
        std::memcpy(bv.data(), words.data(), (length + 7) / 8);
        // rank_support_v spends 25% like factor 4, rank_support_v5 6.25%
        // like factor 20: each factor meets the sdsl rank of its space.
        std::unique_ptr<sdsl::rank_support_v<>> v;
        std::unique_ptr<sdsl::rank_support_v5<>> v5;
        auto buildTheirs = [&] {
            if (factor == 4) v.reset(new sdsl::rank_support_v<>(&bv));
            else v5.reset(new sdsl::rank_support_v5<>(&bv));
        };
        // Each build lambda replaces the previous structure, so after the warm-up and the
        // alternating runs, ours and v or v5 hold the last build, which the queries below use.
        auto [build, sdslBuild] = report::timedBeside(runs, buildOurs, buildTheirs);
        const std::string theirs = factor == 4 ? "rank_support_v" : "rank_support_v5";
        // Bytes times 8 over length gives overhead in bits per bit of the vector.
        double theirSpace = 8.0 * (factor == 4 ? sdsl::size_in_bytes(*v) : sdsl::size_in_bytes(*v5)) / length;
#else
        Spread build = report::timed(runs, buildOurs), sdslBuild;
        const std::string theirs;
        double theirSpace = -1;
#endif
        // Our rank counts ones up to and including position length - 1, so this is the vector's
        // total count of ones; it bounds the select ranks drawn below.
        ones = ours->rank(length - 1);
        // The vector is not owned: this counts the rank directory only.
        const double space = static_cast<double>(ours->SpaceRequirementInBits()) / length;
        // Build seconds are scaled to milliseconds; without sdsl, sdslBuild is all zeros and no
        // sdsl fields are written.
        Row{"bit vector", "rank build (ms)", name, theirs, bits, {build.median * 1e3, build.min * 1e3, build.max * 1e3},
            {sdslBuild.median * 1e3, sdslBuild.min * 1e3, sdslBuild.max * 1e3}, space, theirSpace}
            .write(out);

        auto rankOurs = [&] {
            uint64_t s = 0;
            for (unsigned p : positions) s += ours->rank(p);
            sink = s;
        };
#ifdef WITH_SDSL
        auto rankTheirs = [&] {
            uint64_t s = 0;
            if (factor == 4)
                for (unsigned p : positions) s += v->rank(p + 1);  // sdsl counts [0, p)
            else
                for (unsigned p : positions) s += v5->rank(p + 1);
            sink = s;
        };
        auto [rank, sdslRank] = report::timedBeside(runs, rankOurs, rankTheirs);
#else
        Spread rank = report::timed(runs, rankOurs), sdslRank;
#endif
        Row{"bit vector", "rank (ns)", name, theirs, bits, nsPerQuery(rank), nsPerQuery(sdslRank), space, theirSpace}
            .write(out);

        // Ranks run from 1 to ones, so each select asks for a one that exists; gen carries on from
        // earlier draws, so the two factors get different rank sets.
        std::uniform_int_distribution<unsigned> nth(1, ones);
        for (auto& r : ranks) r = nth(gen);
        auto selectOurs = [&] {
            uint64_t s = 0;
            for (unsigned r : ranks) s += ours->select(r);
            sink = s;
        };
#ifdef WITH_SDSL
        // select_support_mcl is built for both factors, but its build is timed only for factor 4,
        // so a single select build row appears per size.
        std::unique_ptr<sdsl::select_support_mcl<>> mcl;
        Spread mclBuild;
        if (factor == 4) mclBuild = report::timed(runs, [&] { mcl.reset(new sdsl::select_support_mcl<>(&bv)); });
        else mcl.reset(new sdsl::select_support_mcl<>(&bv));
        auto selectTheirs = [&] {
            uint64_t s = 0;
            for (unsigned r : ranks) s += mcl->select(r);
            sink = s;
        };
        // Both factors are compared against the same sdsl select structure; only our side changes
        // with the factor.
        auto [select, sdslSelect] = report::timedBeside(runs, selectOurs, selectTheirs);
        double mclSpace = 8.0 * sdsl::size_in_bytes(*mcl) / length;
        const std::string mclName = "select_support_mcl";
        // The select build row has no figure of ours: mine is all zeros and the space is 0, since
        // our select works on the rank directory already built.
        if (factor == 4)
            Row{"bit vector", "select build (ms)", "(none: uses the rank directory)", mclName, bits, {},
                {mclBuild.median * 1e3, mclBuild.min * 1e3, mclBuild.max * 1e3}, 0, mclSpace}
                .write(out);
#else
        Spread select = report::timed(runs, selectOurs), sdslSelect;
        const std::string mclName;
        double mclSpace = -1;
#endif
        // Our space here is the rank directory's, since select runs on that directory.
        Row{"bit vector", "select (ns)", name, mclName, bits, nsPerQuery(select), nsPerQuery(sdslSelect), space,
            mclSpace}
            .write(out);
    }
}

void rangeMinima(unsigned log2bits, int runs, FILE* out) {
    // E.g. log2bits 20 gives 2^15 ints of 32 bits, which is 2^20 bits; main's lower bound of 12
    // keeps the shift at 7 or more.
    const unsigned n = 1u << (log2bits - 5);  // 32-bit ints filling 2^log2bits bits
    std::vector<int> values(n);
    std::mt19937 gen(log2bits);
    // The 32-bit draws are cast to int, so roughly half the values are negative.
    for (auto& v : values) v = static_cast<int>(gen());
    std::vector<std::pair<unsigned, unsigned>> ranges(kQueries);
    std::uniform_int_distribution<unsigned> pos(0, n - 1);
    for (auto& r : ranges) {
        unsigned i = pos(gen), j = pos(gen);
        // Ordering the ends gives first ≤ second; when i equals j the range holds a single
        // element.
        r = {std::min(i, j), std::max(i, j)};
    }
    const double bits = log2bits;
    std::unique_ptr<RMQ_succinct> ours;
    // Space is the heap growth across one untimed build, so it counts everything the constructor
    // allocated and still holds, as bits per element.
    size_t before = heapBytes();
    ours.reset(new RMQ_succinct(values.data(), n));
    double space = 8.0 * (heapBytes() - before) / n;
    auto buildOurs = [&] {
        // Freeing the old structure before building the new one keeps at most one alive at a time.
        ours.reset();
        ours.reset(new RMQ_succinct(values.data(), n));
    };
    auto queryOurs = [&] {
        uint64_t s = 0;
        for (const auto& r : ranges) s += ours->query(r.first, r.second);
        sink = s;
    };
#ifdef WITH_SDSL
    std::unique_ptr<sdsl::rmq_succinct_sct<>> theirs;
    before = heapBytes();
    theirs.reset(new sdsl::rmq_succinct_sct<>(&values));
    double theirSpace = 8.0 * (heapBytes() - before) / n;
    auto buildTheirs = [&] {
        theirs.reset();
        theirs.reset(new sdsl::rmq_succinct_sct<>(&values));
    };
    auto queryTheirs = [&] {
        uint64_t s = 0;
        // Both queries return a position, not a value, so the check below compares the values
        // found at those positions.
        for (const auto& r : ranges) s += (*theirs)(r.first, r.second);
        sink = s;
    };
    // Builds alternate first, then queries; the queries use the structures left by the last build
    // run.
    auto [build, sdslBuild] = report::timedBeside(runs, buildOurs, buildTheirs);
    auto [query, sdslQuery] = report::timedBeside(runs, queryOurs, queryTheirs);
    const std::string name = "rmq_succinct_sct";
    // Both must name the same position (ties: both take the leftmost minimum).
    for (unsigned q = 0; q < 1000; ++q)
        if (values[ours->query(ranges[q].first, ranges[q].second)] !=
            values[(*theirs)(ranges[q].first, ranges[q].second)])
            throw std::runtime_error("RMQ answers differ");
#else
    Spread build = report::timed(runs, buildOurs), sdslBuild;
    Spread query = report::timed(runs, queryOurs), sdslQuery;
    const std::string name;
    double theirSpace = -1;
#endif
    Row{"RMQ", "build (ms)", "RMQ_succinct", name, bits, {build.median * 1e3, build.min * 1e3, build.max * 1e3},
        {sdslBuild.median * 1e3, sdslBuild.min * 1e3, sdslBuild.max * 1e3}, space, theirSpace}
        .write(out);
    Row{"RMQ", "query (ns)", "RMQ_succinct", name, bits, nsPerQuery(query), nsPerQuery(sdslQuery), space, theirSpace}
        .write(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: succinct_report OUT.jsonl RUNS LOG2BITS...\n");
        return 2;
    }
    try {
        // Opened for appending, so several invocations accumulate rows in one JSON-lines file.
        FILE* out = std::fopen(argv[1], "a");
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
        // A non-numeric or non-positive RUNS gives at least one run.
        int runs = std::max(1, std::atoi(argv[2]));
        for (int i = 3; i < argc; ++i) {
            unsigned log2bits = static_cast<unsigned>(std::atoi(argv[i]));
            if (log2bits < 12 || log2bits > 31) throw std::runtime_error("LOG2BITS must lie in 12..31");
            // For each size, the bit-vector rows come first, then the RMQ rows; each JsonLine
            // flushes its line when destroyed.
            bitVectors(log2bits, runs, out);
            rangeMinima(log2bits, runs, out);
        }
        std::fclose(out);
        return 0;
    } catch (const std::exception& e) {
        // Any failure, including differing RMQ answers, ends with status 1; rows written before
        // the failure stay in the file.
        std::fprintf(stderr, "succinct_report: %s\n", e.what());
        return 1;
    }
}
