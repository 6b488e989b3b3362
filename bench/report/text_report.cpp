// Texts: LZ77 and LZ-End parses (phrases, size estimate, CPU time and peak
// memory of the parsing process, each run alternating with a process that
// reads the text and runs divsufsort alone), xz -9 on the same bytes, the
// suffix-array index's size and build time, and, where the extractors are
// built, extraction speed by substring length beside decompressing the
// whole text with xz.
//
// Usage: text_report WORKDIR OUT.jsonl RUNS NAME=FILE...
// Each text gets the unique terminator the parsers need (a zero byte at
// the end, none inside) and is written to WORKDIR/NAME.txt.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/lz/corpus.h"
#include "bench/lz/parse_child.h"
#include "bench/report/measure.h"
#include "sa_index/SAu.h"

#ifdef HAVE_EXTRACTORS
#include "bench/report/extraction.h"
#endif

using report::JsonLine;
using report::Spread;

namespace {

const char* const kParsers[] = {"LZ77_2", "LZend", "LZEnd2"};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// CPU seconds the shell command and its children take.
double runShell(const std::string& command) {
    return report::secondsWithChildrenOf([&] {
        if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    });
}

long fileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

void measureText(const std::string& name, const std::string& source, const std::string& workdir, int runs,
                 FILE* out) {
    const std::string file = workdir + "/" + name + ".txt";
    const std::string text = withTerminator(readFile(source));
    std::ofstream(file, std::ios::binary) << text;
    const double n = static_cast<double>(text.size());

    // xz -9, one thread: size once, whole-text decompression alternating
    // with nothing else (it is the extraction baseline).
    const std::string xzFile = file + ".xz";
    double xzSeconds = runShell("xz -9 -T1 -c " + file + " > " + xzFile);
    std::vector<double> unxzRuns;
    for (int r = 0; r < runs; ++r) unxzRuns.push_back(runShell("xz -dc " + xzFile + " > /dev/null"));
    Spread unxz = report::spreadOf(unxzRuns);
    JsonLine(out, "text")
        .put("text", name)
        .put("source", source)
        .put("bytes", n)
        .put("xz_bits_per_char", 8.0 * fileSize(xzFile) / n)
        .put("xz_compress_s", xzSeconds)
        .put("xz_decompress_s", unxz);

    // Suffix-array index: built once (it holds the text and its suffix array).
    void* index = nullptr;
    int code = 0;
    double saSeconds = report::secondsOf([&] {
        code = build_index(reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())), text.size(), nullptr,
                           &index);
    });
    if (code == 0) {
        unsigned long bytes = 0;
        index_size(index, &bytes);
        free_index(index);
        JsonLine(out, "sa_index").put("text", name).put("bits_per_char", 8.0 * bytes / n).put("build_s", saSeconds);
    }

    for (const char* kind : kParsers) {
        // Each parser writes its parse files beside its own name for the text.
        const std::string parseName = file + "." + kind;
        unlink(parseName.c_str());
        if (symlink(file.c_str(), parseName.c_str()) != 0) throw std::runtime_error("cannot link " + parseName);
        std::vector<double> mine, sa, ratio, peak, saPeak;
        ParseResult last;
        for (int r = 0; r < runs; ++r) {
            ParseResult s = spawnParse("divsufsort", file);
            last = spawnParse(kind, parseName);
            mine.push_back(last.cpu);
            sa.push_back(s.cpu);
            ratio.push_back(last.cpu / s.cpu);
            peak.push_back(last.peakBytes / n);
            saPeak.push_back(s.peakBytes / n);
        }
        JsonLine(out, "lz_parse")
            .put("text", name)
            .put("parser", kind)
            .put("phrases", static_cast<double>(last.phrases))
            .put("bits_per_char", last.totalBits / n)
            .put("parse_s", report::spreadOf(mine))
            .put("divsufsort_s", report::spreadOf(sa))
            .put("ratio", report::spreadOf(ratio))
            .put("peak_bytes_per_char", report::spreadOf(peak))
            .put("divsufsort_peak_bytes_per_char", report::spreadOf(saPeak));
#ifdef HAVE_EXTRACTORS
        measureExtraction(name, kind, parseName, text, unxz.median, runs, out);
#endif
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = parseChildMain(argc, argv); status >= 0) return status;
    if (argc < 5) {
        std::fprintf(stderr, "usage: text_report WORKDIR OUT.jsonl RUNS NAME=FILE...\n");
        return 2;
    }
    try {
        FILE* out = std::fopen(argv[2], "a");
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
        int runs = std::max(1, std::atoi(argv[3]));
        for (int i = 4; i < argc; ++i) {
            std::string arg = argv[i];
            size_t eq = arg.find('=');
            if (eq == std::string::npos) throw std::runtime_error("expected NAME=FILE, got " + arg);
            measureText(arg.substr(0, eq), arg.substr(eq + 1), argv[1], runs, out);
        }
        std::fclose(out);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "text_report: %s\n", e.what());
        return 1;
    }
}
