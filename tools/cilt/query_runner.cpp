/*
 * Runs a query log against an index and summarizes the timings. run_query_log checks every id
 * first, then calls intersect once per query in log order, timing each call and folding each
 * answer into the checksum and the results count. A Failure from the library ends the run early;
 * its message is kept, and done counts only the queries completed before it. percentiles sorts its
 * own copy of the samples and reads nearest-rank values from it.
 */
#include "tools/cilt/query_runner.h"

#include <algorithm>
#include <chrono>
#include <numeric>

#include "tools/cilt/failure.h"
#include "tools/cilt/trace_log.h"

namespace cilt {

LogRun run_query_log(Index& index, const std::vector<Query>& queries) {
    using Clock = std::chrono::steady_clock;
    LogRun run;
    for (const Query& q : queries)
        for (uint32_t id : q) index.length(id);  // every id checked before the first call
    LibraryCall call(std::string("the ") + index.library().name() + " library, running queries,");
    for (const Query& q : queries) {
        const auto before = Clock::now();
        std::vector<uint32_t> answer;
        try {
            answer = index.intersect(q);
        } catch (const Failure& refusal) {
            run.failure = refusal.what();
            break;
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - before).count();
        (q.size() == 2 ? run.pair_us : run.multi_us).push_back(us);
        run.checksum.add(answer);
        run.results += answer.size();
        ++run.done;
    }
    return run;
}

Percentiles percentiles(std::vector<double> samples) {
    Percentiles p;
    p.count = samples.size();
    if (samples.empty()) return p;
    std::sort(samples.begin(), samples.end());
    auto at = [&](double fraction) {
        // The index is rounded to the nearest one: with 10 samples, p90 gives 0.9 * 9 + 0.5 = 8.6,
        // index 8, and p99 gives 9.41, index 9, the maximum.
        const size_t k = static_cast<size_t>(fraction * (samples.size() - 1) + 0.5);
        return samples[std::min(k, samples.size() - 1)];
    };
    p.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
    p.p50 = at(0.50);
    p.p90 = at(0.90);
    p.p99 = at(0.99);
    p.max = samples.back();
    return p;
}

}  // namespace cilt
