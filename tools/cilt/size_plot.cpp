/*
 * Builds curves of average compressed bytes against list length from three sources and plots them
 * with gnuplot. bell_curve parses the points of the plot script a library writes, while
 * repair_curve and bound_curve compute one size per list and average them per length through
 * average_by_length. plot_sizes takes named curves, writes one data file per non-empty curve and a
 * gnuplot script, then runs gnuplot. The curve named "bound" is drawn as a line and the others as
 * points.
 */
#include "tools/cilt/size_plot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tools/cilt/failure.h"
#include "tools/cilt/trace_log.h"

namespace cilt {

// Uses lgamma so that large u and n never overflow. Returns 0 when n is 0 or at least u. Example:
// u=4, n=2 gives ln(24/(2·2)) = ln 6, divided by ln 2, about 2.585 bits.
double log2_binomial(uint64_t u, uint64_t n) {
    if (n == 0 || n >= u) return 0;
    return (std::lgamma(u + 1.0) - std::lgamma(n + 1.0) - std::lgamma(u - n + 1.0)) / std::log(2.0);
}

// Returns an empty curve if buildBell_il reports failure. Points pair up by their index k, a k
// with only an x or only a y is dropped, and for a repeated k the later value wins. The std::map
// keeps the output in ascending k.
SizeCurve bell_curve(IlLibrary& library, void* handle, const std::string& scratch) {
    {
        LibraryCall call(std::string("the ") + library.name() + " library, buildBell_il,");
        if (library.build_bell(handle, scratch) != 0) return {};
    }
    std::ifstream in(scratch);
    std::stringstream text;
    text << in.rdbuf();
    const std::string script = text.str();
    std::map<long, double> xs, ys;
    static const std::regex point(R"(g([xy])\((\d+)\)=([0-9.eE+-]+);)");
    for (auto it = std::sregex_iterator(script.begin(), script.end(), point); it != std::sregex_iterator(); ++it) {
        const long k = std::stol((*it)[2]);
        ((*it)[1] == "x" ? xs : ys)[k] = std::stod((*it)[3]);
    }
    SizeCurve curve;
    for (const auto& [k, x] : xs)
        if (ys.count(k)) curve.emplace_back(x, ys[k]);
    return curve;
}

namespace {

// Reads the raw bytes of T in host byte order. It is true only when all sizeof(T) bytes were read.
template <typename T>
bool read_value(std::ifstream& in, T& value) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
}

// Averages per length of per-list sizes.
SizeCurve average_by_length(const std::vector<uint32_t>& lengths, const std::vector<double>& bytes) {
    std::map<uint32_t, std::pair<double, unsigned>> sums;
    for (size_t i = 0; i < lengths.size(); ++i) {
        if (lengths[i] == 0) continue;
        auto& s = sums[lengths[i]];
        s.first += bytes[i];
        ++s.second;
    }
    SizeCurve curve;
    for (const auto& [length, s] : sums) curve.emplace_back(length, s.first / s.second);
    return curve;
}

}  // namespace

// From .ptr.ulongs it reads a 32-bit word, the node count, a 64-bit word, then nodes+1 64-bit list
// starts. From .crp it reads five 32-bit words and a 64-bit one, skips the packed sequence, then
// reads m+1 64-bit offsets. A short read, or a node count that differs from lengths.size(), yields
// an empty curve, which plot_sizes leaves out.
SizeCurve repair_curve(const std::string& base, const std::vector<uint32_t>& lengths, uint64_t documents) {
    std::ifstream ptr(base + ".ptr.ulongs", std::ios::binary), crp(base + ".crp", std::ios::binary);
    uint32_t unused32, nodes, maxTerminal, seqBits, m;
    uint64_t unused64, n;
    if (!read_value(ptr, unused32) || !read_value(ptr, nodes) || !read_value(ptr, unused64)) return {};
    if (nodes != lengths.size()) return {};
    std::vector<uint64_t> starts(nodes + 1ull);
    if (!ptr.read(reinterpret_cast<char*>(starts.data()), 8 * starts.size())) return {};
    if (!read_value(crp, unused32) || !read_value(crp, maxTerminal) || !read_value(crp, unused32) ||
        !read_value(crp, seqBits) || !read_value(crp, m) || !read_value(crp, n))
        return {};
    // Skips m symbols of seqBits bits, counted in 32-bit words plus one. Example: m=100 and
    // seqBits=12 give 1200/32 = 37, plus 1, so 38 words (152 bytes).
    crp.seekg(4 * (static_cast<uint64_t>(m) * seqBits / 32 + 1), std::ios::cur);
    std::vector<uint64_t> offsets(m + 1ull);
    if (!crp.read(reinterpret_cast<char*>(offsets.data()), 8 * offsets.size())) return {};
    std::vector<double> bytes(nodes, 0);
    // k only moves forward across lists, so this relies on both offsets and starts being
    // ascending. A list's count covers the offsets in [starts[list], starts[list+1]).
    size_t k = 0;
    for (uint32_t list = 0; list < nodes; ++list) {
        uint64_t symbols = 0;
        while (k < m && offsets[k] < starts[list + 1]) {
            if (offsets[k] >= starts[list]) ++symbols;
            ++k;
        }
        // Example: a list with no symbols among 1000 documents counts as 125 bytes.
        bytes[list] = symbols ? symbols * seqBits / 8.0 : documents / 8.0;
    }
    return average_by_length(lengths, bytes);
}

SizeCurve bound_curve(const std::vector<uint32_t>& lengths, uint64_t documents) {
    std::vector<double> bytes(lengths.size());
    // Each list gets log2 C(documents, length) / 8 bytes before the averaging.
    for (size_t i = 0; i < lengths.size(); ++i) bytes[i] = log2_binomial(documents, lengths[i]) / 8;
    return average_by_length(lengths, bytes);
}

std::string plot_sizes(const std::string& png, const std::vector<std::pair<std::string, SizeCurve>>& curves) {
    // Example: "out.png" with a curve "rice" gives the data file "out.rice.dat" and the script
    // "out.gp". A name without ".png" is used whole as the stem.
    const std::string stem = png.size() > 4 && png.substr(png.size() - 4) == ".png" ? png.substr(0, png.size() - 4) : png;
    std::string plot_line;
    for (const auto& [name, curve] : curves) {
        if (curve.empty()) continue;
        const std::string data = stem + "." + name + ".dat";
        std::FILE* f = std::fopen(data.c_str(), "w");
        if (f == nullptr) fail_file_errno(data, "cannot create");
        std::fprintf(f, "# list length, average compressed bytes\n");
        for (const auto& [x, y] : curve)
            if (y > 0) std::fprintf(f, "%g %g\n", x, y);
        std::fclose(f);
        if (!plot_line.empty()) plot_line += ", \\\n     ";
        const bool bound = name == "bound";
        plot_line += "'" + data + "' with " + (bound ? "lines lw 2 lc rgb 'black'" : "points pt 7 ps 0.4") + " title '" +
                     (bound ? std::string("lower bound log2 C(u,n)") : name) + "'";
    }
    const std::string script = stem + ".gp";
    std::FILE* f = std::fopen(script.c_str(), "w");
    if (f == nullptr) fail_file_errno(script, "cannot create");
    std::fprintf(f,
                 "set terminal pngcairo size 960,640 noenhanced\n"
                 "set output '%s'\n"
                 "set logscale xy\n"
                 "set key top left\n"
                 "set grid\n"
                 "set xlabel 'list length (postings)'\n"
                 "set ylabel 'compressed size (bytes, average over lists of that length)'\n"
                 "set title 'Compressed size against list length'\n"
                 "plot %s\n",
                 png.c_str(), plot_line.c_str());
    std::fclose(f);
    const std::string command = "gnuplot '" + script + "' 2>&1";
    // Checks through the shell that gnuplot is on PATH. If it is missing, the caller gets a
    // message instead of a failure, and the written script remains.
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0)
        return "gnuplot is not installed; the plot script is " + script;
    // An empty return means gnuplot succeeded, either on the first run or after the terminal line
    // was rewritten in place.
    if (std::system(command.c_str()) != 0) {
        // Some gnuplot builds lack cairo: fall back to the plain PNG terminal.
        std::string fallback = "sed -i 's/^set terminal pngcairo/set terminal png/' '" + script + "' && " + command;
        if (std::system(fallback.c_str()) != 0) return "gnuplot failed on " + script;
    }
    return "";
}

}  // namespace cilt
