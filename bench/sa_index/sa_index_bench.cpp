// The suffix-array index on a 50 MiB word text made in-process: build time
// beside divsufsort64 alone, count and locate per pattern for pattern
// lengths 5, 20 and 100, and memory per text byte.
//
// Run it alone (./sa_index_bench): the build figures read the process's
// peak resident size, which the first benchmark sets.
#include <benchmark/benchmark.h>
#include <divsufsort64.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "sa_index/SAu.h"

namespace {

// 50 << 20 is 52428800 bytes.
constexpr unsigned long kTextBytes = 50UL << 20;

// Words of 2 to 10 letters drawn with Zipf-like frequencies, separated by
// blanks and the odd line end, so the text repeats like natural language.
std::string make_text() {
    // The fixed seed makes every run build the same text, patterns aside.
    std::mt19937_64 random(2024);
    std::vector<std::string> words(40000);
    std::uniform_int_distribution<int> length(2, 10), letter('a', 'z');
    for (auto& word : words)
        for (int i = length(random); i > 0; --i) word += static_cast<char>(letter(random));
    std::vector<double> weights(words.size());
    // The word at rank r gets weight 1/(r+1)^1.1, so the first has weight 1 and the second about
    // 0.47, and a few words make up most of the text.
    for (std::size_t r = 0; r < words.size(); ++r) weights[r] = 1.0 / std::pow(r + 1.0, 1.1);
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    std::string text;
    text.reserve(kTextBytes + 16);
    while (text.size() < kTextBytes) {
        text += words[pick(random)];
        text += random() % 12 == 0 ? '\n' : ' ';
    }
    // The last word may be cut short so that the text is exactly kTextBytes long.
    text.resize(kTextBytes);
    return text;
}

std::string& text() {
    // The static local builds the text on the first call only; every benchmark shares this one
    // copy.
    static std::string bytes = make_text();
    return bytes;
}

unsigned char* text_bytes() { return reinterpret_cast<unsigned char*>(text().data()); }

double resident_bytes() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    // The second field of statm is the count of resident pages; if it cannot be read, the result
    // is 0.
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double peak_resident_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, hence the factor 1024.
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void BM_BuildIndex(benchmark::State& state) {
    // Making the text first keeps its generation out of the timing and puts it inside the resident
    // baseline taken next.
    text();
    const double before = resident_bytes();
    unsigned long size = 0;
    for (auto _ : state) {
        void* index = nullptr;
        if (build_index(text_bytes(), kTextBytes, nullptr, &index) != 0) {
            state.SkipWithError("build_index failed");
            return;
        }
        // With Iterations(1), size comes from the single build.
        index_size(index, &size);
        free_index(index);
    }
    const double n = static_cast<double>(kTextBytes);
    state.counters["index_bytes_per_text_byte"] = static_cast<double>(size) / n;
    // What the build takes beside the caller's text at its peak.
    state.counters["build_peak_bytes_per_text_byte"] = (peak_resident_bytes() - before) / n;
    state.counters["MB_per_s"] = benchmark::Counter(n / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildIndex)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Divsufsort64Alone(benchmark::State& state) {
    text();
    for (auto _ : state) {
        // The suffix array takes 8 bytes per text byte.
        auto* sa = static_cast<saidx64_t*>(std::malloc(kTextBytes * sizeof(saidx64_t)));
        if (divsufsort64(text_bytes(), sa, static_cast<saidx64_t>(kTextBytes)) != 0) {
            state.SkipWithError("divsufsort64 failed");
        }
        benchmark::DoNotOptimize(sa[0]);
        std::free(sa);
    }
    state.counters["MB_per_s"] =
        benchmark::Counter(static_cast<double>(kTextBytes) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Divsufsort64Alone)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void* shared_index() {
    // A lambda-initialised static builds the index once, on first use, for every count and locate
    // benchmark; it is never freed, and the build aborts on failure because no State exists here
    // to report to.
    static void* index = [] {
        void* built = nullptr;
        if (build_index(text_bytes(), kTextBytes, nullptr, &built) != 0) std::abort();
        return built;
    }();
    return index;
}

// Patterns cut from random places of the text, so each occurs at least once.
std::vector<std::string> patterns_of_length(unsigned long m) {
    // Seeding with m fixes each length's 1000 patterns from run to run.
    std::mt19937_64 random(m);
    // Starts end at kTextBytes - m, so every pattern has its full length m.
    std::uniform_int_distribution<unsigned long> start(0, kTextBytes - m);
    std::vector<std::string> patterns(1000);
    for (auto& pattern : patterns) pattern = text().substr(start(random), m);
    return patterns;
}

const unsigned char* bytes_of(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// count prints a line per call; it goes to /dev/null while the loop runs.
class StdoutToNull {
public:
    // dup keeps a descriptor to the real stdout so the destructor can restore it.
    StdoutToNull() : saved_(dup(STDOUT_FILENO)) {
        // Flushing first sends any buffered output to the real stdout rather than to /dev/null.
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~StdoutToNull() {
        // What count printed is flushed into /dev/null before descriptor 1 is put back.
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

void BM_Count(benchmark::State& state) {
    void* index = shared_index();
    const auto patterns = patterns_of_length(static_cast<unsigned long>(state.range(0)));
    std::size_t next = 0;
    double occurrences = 0;
    {
        // The inner scope restores stdout before the function returns, so the benchmark library's
        // own report is printed normally.
        StdoutToNull quiet;
        for (auto _ : state) {
            // Each iteration takes the next of the 1000 patterns, cycling round when they run out.
            const std::string& pattern = patterns[next++ % patterns.size()];
            unsigned long numocc = 0;
            count(index, bytes_of(pattern), pattern.size(), &numocc);
            occurrences += static_cast<double>(numocc);
        }
    }
    state.counters["occ_per_pattern"] = occurrences / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Count)->Arg(5)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_Locate(benchmark::State& state) {
    void* index = shared_index();
    const auto patterns = patterns_of_length(static_cast<unsigned long>(state.range(0)));
    std::size_t next = 0;
    double occurrences = 0;
    for (auto _ : state) {
        const std::string& pattern = patterns[next++ % patterns.size()];
        unsigned long* occ = nullptr;
        unsigned long numocc = 0;
        // The occurrence array is freed inside the timed loop, so the free counts in each locate's
        // time.
        locate(index, bytes_of(pattern), pattern.size(), &occ, &numocc);
        benchmark::DoNotOptimize(occ);
        std::free(occ);
        occurrences += static_cast<double>(numocc);
    }
    state.counters["occ_per_pattern"] = occurrences / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Locate)->Arg(5)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
