// Running a query log over a loaded index: per-query times and checksums,
// shared by the query and compare commands.
#ifndef TOOLS_CILT_QUERY_RUNNER_H
#define TOOLS_CILT_QUERY_RUNNER_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/cilt/il_library.h"
#include "tools/cilt/query_log.h"

namespace cilt {

struct LogRun {
    std::vector<double> pair_us;   // time of each 2-term query, microseconds
    std::vector<double> multi_us;  // time of each query of more terms
    Checksum checksum;             // over all answers, in log order
    uint64_t results = 0;          // documents in all answers
    size_t done = 0;               // queries answered
    std::string failure;           // the library's refusal, when a query failed
};

// Runs the queries in log order.  2-term queries go to intersect_2_il, longer
// ones to intersect_N_il.  Stops at the first query the library refuses (its
// message in `failure`).
LogRun run_query_log(Index& index, const std::vector<Query>& queries);

struct Percentiles {
    size_t count = 0;
    double mean = 0, p50 = 0, p90 = 0, p99 = 0, max = 0;
};
Percentiles percentiles(std::vector<double> samples);

}  // namespace cilt

#endif
