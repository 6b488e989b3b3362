// Compressed size against list length, per method, and its PNG plot.
#ifndef TOOLS_CILT_SIZE_PLOT_H
#define TOOLS_CILT_SIZE_PLOT_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/cilt/il_library.h"

namespace cilt {

// (list length, average compressed bytes of the lists of that length).
using SizeCurve = std::vector<std::pair<double, double>>;

// Rice and byte-code indexes: from the plot script buildBell_il writes
// (points "gx(k)=length;" and "gy(k)=bytes;") into `scratch`.
SizeCurve bell_curve(IlLibrary& library, void* handle, const std::string& scratch);
// Re-Pair: the compressed-sequence symbols of each list, from the index's
// sequence and pointer files; lists kept as bitmaps count documents / 8
// bytes.  The dictionary, shared by all lists, is not spread over them.
SizeCurve repair_curve(const std::string& base, const std::vector<uint32_t>& lengths, uint64_t documents);
// The information-theoretic minimum log2 C(u, n) / 8 for every length n.
SizeCurve bound_curve(const std::vector<uint32_t>& lengths, uint64_t documents);

double log2_binomial(uint64_t u, uint64_t n);

// Writes one data file per curve and a gnuplot script beside `png`, runs
// gnuplot, and returns an empty string or the reason there is no PNG.
std::string plot_sizes(const std::string& png, const std::vector<std::pair<std::string, SizeCurve>>& curves);

}  // namespace cilt

#endif
