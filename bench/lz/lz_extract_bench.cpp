// Extraction speed of the three phrase extractors: characters per second and
// rank_select steps per character for random substrings of 10, 100, 1000
// and 10000 characters, on a repetitive text and an English text of at least
// 20 MB, beside the size of each parse and beside xz decompressing the
// whole text (its baseline).
//
// Texts: versions of a C++ header (bench/lz/corpus.h) and the start of the
// GCIDE dictionary (scripts/fetch_gcide.sh), LZ_BENCH_MB MiB each (default
// 20).  Parsing takes minutes, so the texts, their parses and their xz forms
// are kept in LZ_EXTRACT_CACHE (default /tmp/lz_extract_cache) and made
// again only when missing.  LZ_EXTRACT_SAMPLING sets the sampling of the
// phrase lengths (default Extractor::DEFAULT_SAMPLING).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/lz/corpus.h"
#include "lz/LZ77_2.h"
#include "lz/LZend.nuevo.h"
#include "lz/extractor77.h"
#include "lz/extractorend.h"
#include "lz/extractorend2.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Runs `body` in a child process with stdout and stderr sent to /dev/null;
// true when it ended with status 0.
bool inSilentChild(const std::function<void()>& body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        body();
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `body` with stdout and stderr sent to /dev/null (construction
// progress lines).
void silently(const std::function<void()>& body) {
    std::fflush(nullptr);
    int out = dup(1), err = dup(2), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    body();
    std::fflush(nullptr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    close(null);
}

std::string englishText(size_t bytes) {
    std::string dir;
    if (const char* given = std::getenv("GCIDE_DIR")) {
        dir = given;
    } else {
        std::unique_ptr<FILE, int (*)(FILE*)> fetch(popen(FETCH_GCIDE " /tmp/gcache", "r"), pclose);
        char line[4096] = "";
        if (fetch && std::fgets(line, sizeof line, fetch.get())) dir = line;
        while (!dir.empty() && dir.back() == '\n') dir.pop_back();
    }
    std::string text = readWhole(fs::path(dir) / "gcide.txt");
    if (text.size() < bytes) throw std::runtime_error("no GCIDE text of " + std::to_string(bytes) + " bytes in " + dir);
    text.resize(bytes);
    return text;
}

struct Parsed {
    std::string text;        // the file the parse belongs to
    double parseBitsPerChar;  // the parser's own size estimate
};

// The text in `dir`, parsed by P unless a parse newer than the text is there.
template <class P>
Parsed parsedText(const fs::path& dir, const std::string& content) {
    fs::create_directories(dir);
    const fs::path text = dir / "text", bitsFile = dir / "text.totalBits";
    if (!fs::exists(text) || fs::file_size(text) != content.size()) {
        std::ofstream(text, std::ios::binary) << content;
        fs::remove(bitsFile);
    }
    if (!fs::exists(bitsFile)) {
        std::fprintf(stderr, "parsing %s (once; kept for later runs)\n", text.c_str());
        const bool parsed = inSilentChild([&] {
            P parser(text.c_str());
            parser.parse();
            std::ofstream(bitsFile) << parser.totalBits << "\n";
        });
        if (!parsed) throw std::runtime_error("cannot parse " + text.string());
    }
    double totalBits = 0;
    std::ifstream(bitsFile) >> totalBits;
    return {text.string(), totalBits / content.size()};
}

struct Corpus {
    std::string name;
    size_t bytes = 0;
    Parsed lz77, lzend;
    fs::path xzFile;
};

// Time and size of xz -d on the whole text, compressed once with xz -6.
void BM_xz_decompress(benchmark::State& state, Corpus corpus) {
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::string command = "xz -dc '" + corpus.xzFile.string() + "' > /dev/null";
        if (std::system(command.c_str()) != 0) state.SkipWithError("xz -d failed");
        state.SetIterationTime(secondsSince(start));
    }
    state.counters["chars_per_s"] =
        benchmark::Counter(double(corpus.bytes) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["bits_per_char"] = 8.0 * fs::file_size(corpus.xzFile) / corpus.bytes;
}

// extract(a, a + length - 1) at random a, each result released.
template <class E>
void BM_extract(benchmark::State& state, E* extractor, double parseBitsPerChar, void (*release)(unsigned char*)) {
    const unsigned int length = state.range(0);
    const unsigned int n = extractor->textLength;
    std::mt19937 rng(42);
    std::vector<unsigned int> starts(1 << 14);
    for (unsigned int& a : starts) a = rng() % (n - length);
    extractor->steps = 0;
    size_t q = 0, chars = 0;
    for (auto _ : state) {
        unsigned char* result = extractor->extract(starts[q], starts[q] + length - 1);
        benchmark::DoNotOptimize(result);
        release(result);
        q = (q + 1) % starts.size();
        chars += length;
    }
    state.counters["chars_per_s"] = benchmark::Counter(double(chars), benchmark::Counter::kIsRate);
    state.counters["steps_per_char"] = double(extractor->steps) / chars;
    state.counters["bits_per_char"] = double(extractor->sizeBits) / n;
    state.counters["parse_bits_per_char"] = parseBitsPerChar;
}

void releaseArray(unsigned char* result) { delete[] result; }
void releaseMalloc(unsigned char* result) { std::free(result); }

}  // namespace

int main(int argc, char** argv) {
    const char* mb = std::getenv("LZ_BENCH_MB");
    const size_t bytes = static_cast<size_t>((mb ? std::atof(mb) : 20) * (1 << 20));
    const char* cacheDir = std::getenv("LZ_EXTRACT_CACHE");
    const fs::path cache = cacheDir ? cacheDir : "/tmp/lz_extract_cache";
    const char* samplingText = std::getenv("LZ_EXTRACT_SAMPLING");
    const unsigned int sampling = samplingText ? std::atoi(samplingText) : Extractor::DEFAULT_SAMPLING;

    std::vector<Corpus> corpora;
    for (const std::string name : {"repetitive", "english"}) {
        const fs::path dir = cache / (name + "_" + std::to_string(bytes));
        const std::string text = withTerminator(name == "repetitive" ? sourceVersions(bytes) : englishText(bytes));
        Corpus c;
        c.name = name;
        c.bytes = text.size();
        c.lz77 = parsedText<LZ77_2>(dir / "lz77", text);
        c.lzend = parsedText<LZEnd2>(dir / "lzend", text);
        c.xzFile = dir / "text.xz";
        if (!fs::exists(c.xzFile)) {
            const std::string command = "xz -6 -T1 -kc '" + c.lz77.text + "' > '" + c.xzFile.string() + "'";
            if (std::system(command.c_str()) != 0) throw std::runtime_error("xz failed on " + c.lz77.text);
        }
        corpora.push_back(c);
    }

    // The extractors live to the end of the run.
    std::vector<std::unique_ptr<Extractor>> extractors;
    for (const Corpus& c : corpora) {
        benchmark::RegisterBenchmark(("xz_d_whole_text/" + c.name).c_str(), BM_xz_decompress, c)
            ->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
        Extractor77* e77 = nullptr;
        ExtractorEnd* end = nullptr;
        ExtractorEnd2* end2 = nullptr;
        silently([&] {
            e77 = new Extractor77(c.lz77.text.c_str(), sampling);
            end = new ExtractorEnd(c.lzend.text.c_str(), sampling);
            end2 = new ExtractorEnd2(c.lzend.text.c_str(), sampling);
        });
        extractors.emplace_back(e77);
        extractors.emplace_back(end);
        extractors.emplace_back(end2);
        const std::string suffix = "/" + c.name + "/sampling=" + std::to_string(sampling) + "/length";
        benchmark::RegisterBenchmark(("Extractor77" + suffix).c_str(), BM_extract<Extractor77>, e77,
                                     c.lz77.parseBitsPerChar, releaseArray)
            ->RangeMultiplier(10)->Range(10, 10000);
        benchmark::RegisterBenchmark(("ExtractorEnd" + suffix).c_str(), BM_extract<ExtractorEnd>, end,
                                     c.lzend.parseBitsPerChar, releaseArray)
            ->RangeMultiplier(10)->Range(10, 10000);
        benchmark::RegisterBenchmark(("ExtractorEnd2" + suffix).c_str(), BM_extract<ExtractorEnd2>, end2,
                                     c.lzend.parseBitsPerChar, releaseMalloc)
            ->RangeMultiplier(10)->Range(10, 10000);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
