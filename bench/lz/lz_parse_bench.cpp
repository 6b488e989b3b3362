// Parse time, phrase count, size estimate and peak memory of the three LZ
// parsers on texts of at least 20 MB, each beside the time divsufsort alone
// takes on the same text.
//
// Every parse runs in a fresh process (this program started again with
// --parse-child) so that its peak resident memory is its own.  Texts: those
// named on the command line with --text NAME=FILE (a zero byte is appended as
// the terminator, zero bytes inside are removed), or else versions of a C++
// header and the documentation tree's English text (bench/lz/corpus.h) of
// LZ_BENCH_MB MiB each (default 20).  With --benchmark_repetitions=R each
// ratio is taken against the median divsufsort time of the R runs:
// x_divsufsort in wall-clock time, cpu_x_divsufsort in processor time (user +
// system), the fairer one on a machine shared with other work.
// LZ_BENCH_STDOUT=FILE keeps what a parse prints (default: discarded).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/lz/corpus.h"
#include "bench/lz/parse_child.h"
#include "support/lz/suffix_structures.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Text {
    std::string name;
    std::string file;
    size_t bytes;
};

// divsufsort's wall-clock and processor times per text, and their medians.
// On a shared machine the processor times compare more fairly.
std::map<std::string, std::vector<double>> suffixArraySeconds, suffixArrayCpuSeconds;

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

void BM_divsufsort(benchmark::State& state, Text text) {
    std::ifstream in(text.file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        auto started = Clock::now();
        double cpuStarted = cpuSeconds();
        unsigned int* sa = getSA(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, nullptr);
        double elapsed = seconds(started), cpu = cpuSeconds() - cpuStarted;
        std::free(sa);
        state.SetIterationTime(elapsed);
        suffixArraySeconds[text.name].push_back(elapsed);
        suffixArrayCpuSeconds[text.name].push_back(cpu);
        state.counters["cpu_s"] = cpu;
        state.counters["MB_per_s"] = text.bytes / 1e6 / elapsed;
    }
    state.counters["MB"] = text.bytes / 1e6;
}

void BM_parse(benchmark::State& state, Text text, std::string kind) {
    for (auto _ : state) {
        ParseResult r = spawnParse(kind, text.file);
        double total = r.build + r.parse;
        state.SetIterationTime(total);
        state.counters["build_s"] = r.build;
        state.counters["parse_s"] = r.parse;
        state.counters["phrases"] = r.phrases;
        state.counters["totalBits"] = r.totalBits;
        state.counters["peak_B_per_char"] = static_cast<double>(r.peakBytes) / text.bytes;
        state.counters["MB_per_s"] = text.bytes / 1e6 / total;
        state.counters["x_divsufsort"] = total / median(suffixArraySeconds[text.name]);
        state.counters["cpu_s"] = r.cpu;
        state.counters["cpu_x_divsufsort"] = r.cpu / median(suffixArrayCpuSeconds[text.name]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = parseChildMain(argc, argv); status >= 0) return status;

    std::vector<std::pair<std::string, std::string>> contents;
    int kept = 1;
    for (int k = 1; k < argc; k++) {
        std::string arg = argv[k];
        if (arg == "--text" && k + 1 < argc) {
            std::string named_text = argv[++k];
            size_t eq = named_text.find('=');
            std::ifstream in(named_text.substr(eq + 1), std::ios::binary);
            if (eq == std::string::npos || !in) {
                std::fprintf(stderr, "Error: --text needs NAME=FILE with a readable file: %s\n", named_text.c_str());
                return 2;
            }
            contents.emplace_back(named_text.substr(0, eq), std::string((std::istreambuf_iterator<char>(in)),
                                                                  std::istreambuf_iterator<char>()));
        } else {
            argv[kept++] = argv[k];
        }
    }
    argc = kept;
    if (contents.empty()) {
        const char* mb = std::getenv("LZ_BENCH_MB");
        size_t bytes = static_cast<size_t>(mb ? std::atof(mb) : 20) << 20;
        contents.emplace_back("source_versions", sourceVersions(bytes));
        contents.emplace_back("english_docs", documentationText(bytes));
    }
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("lz_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<Text> texts;
    for (auto& [name, content] : contents) {
        std::string text = withTerminator(std::move(content));
        Text t{name, (dir / (name + ".txt")).string(), text.size()};
        std::ofstream(t.file, std::ios::binary) << text;
        texts.push_back(t);
    }
    for (const Text& t : texts) {
        benchmark::RegisterBenchmark(("divsufsort/" + t.name).c_str(), BM_divsufsort, t)
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
        for (const char* kind : {"LZ77_2", "LZend", "LZEnd2"})
            benchmark::RegisterBenchmark((std::string(kind) + "/" + t.name).c_str(), BM_parse, t, std::string(kind))
                ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
