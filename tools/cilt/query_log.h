// Query log file: one query per line, the list ids of its terms separated by
// blanks; lines beginning with '#' are comments.
#ifndef TOOLS_CILT_QUERY_LOG_H
#define TOOLS_CILT_QUERY_LOG_H

#include <cstdint>
#include <string>
#include <vector>

namespace cilt {

using Query = std::vector<uint32_t>;

// Every query has at least two ids; a Failure names the file and line.
std::vector<Query> read_query_log(const std::string& file);

// 64-bit FNV-1a over a query's answer (its count, then its ids): the
// checksum of a log is the same fold over the answers of all its queries.
struct Checksum {
    uint64_t value = 0xcbf29ce484222325ull;
    void add(const std::vector<uint32_t>& answer);
    std::string hex() const;
};

}  // namespace cilt

#endif
