// Throughput and peak memory of repair_compress, expansion speed of vornex,
// compressed size against xz -9 on the same integers, and the whole index
// build with its defaults, on gap sequences of two collections: a Zipfian
// synthetic one (at least 10 million gaps) and the postings of the GCIDE
// dictionary entries (one document per line, lower-cased alphanumeric
// terms), when its cache is present.
//
//   repair_bench [--gcide FILE] [--lists N] [--docs N] [--work DIR]
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "demo/synthetic_collection.h"

namespace {

// Directory of the repair programs, fixed when this file is compiled.
const std::string kTools = REPAIR_TOOLS_DIR;

// One launched program's outcome. It crosses the launcher pipe as raw bytes, so both ends rely on
// the same struct layout.
struct Run {
    int status;
    double seconds;     // wall clock
    double cpuSeconds;  // user + system
    double peakBytes;   // peak resident memory
};

// Programs are started by a small launcher process forked before any data
// is built, so that the peak memory the kernel reports for a program is its
// own and not inherited from this large process.
int toLauncher = -1, fromLauncher = -1;

// Forks once per program. stdout is created or truncated at stdoutPath and stderr is discarded.
// execv does no PATH search, so argv[0] must be a full path; a failed exec ends the fork with 127.
Run launch(const std::vector<std::string>& argv, const std::string& stdoutPath) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    // ru_maxrss from wait4 belongs to this one child and is in kilobytes on Linux, hence the
    // factor 1024 below.
    wait4(child, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                       usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    // A program ended by a signal is reported with status 128.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, seconds, cpu, usage.ru_maxrss * 1024.0};
}

// read may return fewer bytes than asked for, so it loops until all have arrived. It returns false
// at end of file or on error, which ends the launcher's loop or the caller.
bool readAll(int fd, void* data, size_t bytes) {
    for (char* p = static_cast<char*>(data); bytes > 0;) {
        const ssize_t got = read(fd, p, bytes);
        if (got <= 0) return false;
        p += got;
        bytes -= size_t(got);
    }
    return true;
}

// Commands travel as a length and a text of arguments separated by NULs;
// the first argument is the path for standard output.
void startLauncher() {
    // down carries commands to the launcher, and up carries Run records back.
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) std::exit(1);
    if (fork() == 0) {
        close(down[1]);
        close(up[0]);
        uint32_t length;
        // The loop ends when this process closes its write end (end of file) or a message arrives
        // short; the launcher then exits with 0.
        while (readAll(down[0], &length, 4)) {
            std::string text(length, '\0');
            if (!readAll(down[0], text.data(), length)) break;
            std::vector<std::string> args;
            // Every argument ends with a NUL. For "out\0/bin/xz\0", p takes the values 0 and 4,
            // then 12, the text's size, and the loop stops.
            for (size_t p = 0; p < text.size(); p = text.find('\0', p) + 1)
                args.push_back(text.substr(p, text.find('\0', p) - p));
            const std::string out = args.front();
            args.erase(args.begin());
            const Run r = launch(args, out);
            if (write(up[1], &r, sizeof r) != ssize_t(sizeof r)) break;
        }
        _exit(0);
    }
    // Each side closes the ends it does not use, so end of file is seen once the other side has
    // gone.
    close(down[0]);
    close(up[1]);
    toLauncher = down[1];
    fromLauncher = up[0];
}

// Handles one request at a time: writes the 4-byte length and the text, then blocks until the Run
// comes back. Any pipe failure ends the whole program.
Run run(const std::vector<std::string>& argv, const std::string& stdoutPath = "/dev/null") {
    std::string text = stdoutPath + '\0';
    for (const std::string& a : argv) text += a + '\0';
    const uint32_t length = uint32_t(text.size());
    Run r{};
    if (write(toLauncher, &length, 4) != 4 || write(toLauncher, text.data(), length) != ssize_t(length) ||
        !readAll(fromLauncher, &r, sizeof r)) {
        std::fprintf(stderr, "repair_bench: the launcher is gone\n");
        std::exit(1);
    }
    return r;
}

// Returns -1 when the file does not exist.
long long fileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

void writeFile(const std::string& path, const void* data, size_t bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, bytes, f) != bytes || std::fclose(f) != 0) {
        std::fprintf(stderr, "repair_bench: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

bool sameFiles(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    std::istreambuf_iterator<char> end;
    // The four-iterator std::equal also requires both files to have the same length.
    return std::equal(std::istreambuf_iterator<char>(x), end, std::istreambuf_iterator<char>(y), end);
}

// Counts the bits x needs, with 0 for x <= 0. For example, 5 gives 3 and 3999 gives 12.
unsigned bitLength(long long x) {
    unsigned b = 0;
    while (x > 0) { x >>= 1; ++b; }
    return b;
}

// Gap sequence of source lists: each list's gaps against -1, a negative
// separator after every non-empty list.
std::vector<int32_t> gapSequence(const std::vector<unsigned>& source) {
    std::vector<int32_t> gaps;
    int32_t separator = -1;
    // Source layout: word 0 is the list count and word 1 the largest document id, then each list
    // as its length followed by its ids, so the lists start at index 2.
    for (size_t p = 2; p < source.size();) {
        const unsigned len = source[p];
        for (unsigned k = 0; k < len; ++k)
            gaps.push_back(int32_t(k == 0 ? source[p + 1] + 1 : source[p + 1 + k] - source[p + k]));
        // Separators run -1, -2, -3 and so on, each one distinct. An empty list adds nothing.
        if (len > 0) gaps.push_back(separator--);
        p += len + 1;
    }
    return gaps;
}

// The postings of a file with one document per line.
std::vector<unsigned> documentLists(const std::string& path) {
    std::ifstream in(path);
    std::unordered_map<std::string, std::vector<unsigned>> lists;
    std::string line, term;
    unsigned doc = 0;
    for (; std::getline(in, line); ++doc) {
        // The appended space ends the line's last term.
        line.push_back(' ');
        for (char c : line) {
            if (std::isalnum(static_cast<unsigned char>(c))) {
                term.push_back(char(std::tolower(static_cast<unsigned char>(c))));
            } else if (!term.empty()) {
                std::vector<unsigned>& ids = lists[term];
                // A term repeated within one line is recorded once. Ids ascend because lines are
                // read in order.
                if (ids.empty() || ids.back() != doc) ids.push_back(doc);
                term.clear();
            }
        }
    }
    std::vector<std::pair<std::string, std::vector<unsigned>>> sorted(lists.begin(), lists.end());
    // Sorting by term makes the list order independent of the hash map's order.
    std::sort(sorted.begin(), sorted.end());
    // Header in the layout gapSequence reads: the number of terms and the last document id, which
    // is 0 when there were no lines.
    std::vector<unsigned> source = {unsigned(sorted.size()), doc == 0 ? 0 : doc - 1};
    for (auto& entry : sorted) {
        source.push_back(unsigned(entry.second.size()));
        source.insert(source.end(), entry.second.begin(), entry.second.end());
    }
    return source;
}

// repair_compress, vornex and xz -9 on one gap sequence.
void benchSequence(const char* name, const std::vector<int32_t>& gaps, const std::string& dir) {
    const std::string file = dir + "/" + name + ".gaps";
    const std::string copy = file + ".orig";
    writeFile(file, gaps.data(), gaps.size() * 4);
    // The copy is kept to check what vornex writes back.
    writeFile(copy, gaps.data(), gaps.size() * 4);
    const double n = double(gaps.size());

    const bool skipXz = std::getenv("REPAIR_BENCH_NO_XZ") != nullptr;
    // With REPAIR_BENCH_NO_XZ set, xz does not run and its times read as 1 s.
    const Run xz = skipXz ? Run{0, 1, 1, 0} : run({"/usr/bin/xz", "-9", "-k", "-f", "-T1", file});
    const long long xzBytes = fileSize(file + ".xz");
    // -k keeps the gaps file for repair_compress. Only the size of the .xz output is used.
    std::remove((file + ".xz").c_str());

    const Run compress = run({kTools + "/repair_compress", file});
    const long long rBytes = fileSize(file + ".R"), cBytes = fileSize(file + ".C");
    // The gaps file is deleted, so the file compared afterwards is the one vornex rebuilds from .R
    // and .C.
    std::remove(file.c_str());
    const Run vornex = run({kTools + "/vornex", file});
    const bool same = sameFiles(file, copy);

    // Size with every symbol at the bit length of the largest one, the
    // form the compression-ratio line of vornex counts.
    int32_t alph = 0;
    if (FILE* f = std::fopen((file + ".R").c_str(), "rb")) {
        if (std::fread(&alph, 4, 1, f) != 1) alph = 0;
        std::fclose(f);
    }
    // Taken from the file sizes: .R is a 4-byte header followed by 8 bytes per rule, and .C has 4
    // bytes per symbol. With alph 1000 and 3000 rules, each symbol takes bitLength(3999) = 12
    // bits, and each rule counts as two symbols.
    const long long rules = (rBytes - 4) / 8, symbols = cBytes / 4;
    const double packedBytes = double(bitLength(alph + rules - 1)) * (2 * rules + symbols) / 8;

    std::printf("\n== %s: %.0f gaps (with separators)\n", name, n);
    std::printf("  repair_compress  %7.2f s (%.2f s of CPU)  %6.2f M ints/s  peak %7.1f MB = %5.1f "
                "bytes/int  status %d\n",
                compress.seconds, compress.cpuSeconds, n / compress.seconds / 1e6,
                compress.peakBytes / 1e6,
                compress.peakBytes / n, compress.status);
    std::printf("  xz -9 (baseline) %7.2f s  %6.2f M ints/s  -> repair_compress takes %.2fx the "
                "time of xz -9\n",
                xz.seconds, n / xz.seconds / 1e6, compress.seconds / xz.seconds);
    std::printf("  result           %lld rules, %lld symbols; packed %.0f bytes = %.2f bits/int; "
                ".R+.C %lld bytes\n",
                rules, symbols, packedBytes, 8 * packedBytes / n, rBytes + cBytes);
    std::printf("  xz -9            %lld bytes = %.2f bits/int -> Re-Pair packed / xz = %.2f\n",
                xzBytes, 8.0 * xzBytes / n, packedBytes / double(xzBytes));
    std::printf("  vornex           %7.3f s  %6.1f M ints/s written (%.3f s of CPU: %.1f M ints/s)  "
                "restored: %s\n",
                vornex.seconds, n / vornex.seconds / 1e6, vornex.cpuSeconds,
                n / vornex.cpuSeconds / 1e6, same ? "identical" : "DIFFERENT");
    // Removes the gaps file and all its companions, so the next sequence starts clean.
    for (const char* suffix : {"", ".R", ".C", ".orig"}) std::remove((file + suffix).c_str());
}

std::vector<uint32_t> readHead(const std::string& path, size_t words) {
    std::vector<uint32_t> head(words, 0);
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        // A missing file or a short read yields all zeros.
        if (std::fread(head.data(), 4, words, f) != words) head.assign(words, 0);
        std::fclose(f);
    }
    return head;
}

// The bytes a loaded index holds: the packed sequence, the shape bitmap and
// the packed table of leaves and rule sums, the packed list pointers and
// lengths, and the bitmaps.  Rule sums are taken at their bound, the largest
// document id + 1.
double loadedBytes(const std::string& base) {
    // Reads header words by position from the index files: the sequence width and length, the
    // bitmap fields, the leaf count and the table after it, the node count and the list lengths.
    const std::vector<uint32_t> crp = readHead(base + ".crp", 5);
    const uint64_t seqBits = crp[3], m = crp[4];
    const std::vector<uint32_t> bm = readHead(base + ".bitmappost", 4);
    const uint32_t leaves = readHead(base + ".cdict", 1)[0];
    const std::vector<uint32_t> all = readHead(base + ".cdict", 1 + leaves + 1);
    const uint32_t nodes = readHead(base + ".ptr.ulongs", 2)[1];
    const std::vector<uint32_t> lens = readHead(base + ".lens", nodes);
    uint32_t largestLeaf = 0;
    for (uint32_t k = 1; k <= leaves; ++k) largestLeaf = std::max(largestLeaf, all[k]);
    // The word after the leaves, minus one, gives the number of table positions; each costs one
    // shape bit plus sumBits.
    const uint64_t positions = all[1 + leaves] - 1;
    // Sums are bounded by the larger of the biggest leaf and bm[1] - 1.
    const unsigned sumBits = bitLength(std::max<long long>(largestLeaf, bm[1] - 1));
    const unsigned lenBits = bitLength(lens.empty() ? 0 : *std::max_element(lens.begin(), lens.end()));
    const double bits = double(m * seqBits) + double(positions) * (1 + sumBits) +
                        double(nodes + 2) * bitLength(m + 1) + double(nodes + 1) * lenBits +
                        32.0 * bm[2] * bm[3] + (nodes + 2);
    return bits / 8;
}

// The four build programs with the library's defaults; sizes per posting.
void benchIndex(const char* name, const std::vector<unsigned>& source, const std::string& dir,
                const char* repairBreak) {
    const std::string base = dir + "/" + name + ".index";
    const std::string tmp = base + ".source";
    long long postings = 0;
    // Counts postings as the sum of the list lengths from index 2 on; lists of 2 and 3 ids give 5.
    for (size_t p = 2; p < source.size(); p += source[p] + 1) postings += source[p];
    double total = 0;
    std::printf("\n== index build of %s (%lld postings), lenBitmapDiv=1 maxMemRepair=500000000 "
                "replacesPerIter=1000 repairBreak=%s\n",
                name, postings, repairBreak);
    // Runs in this order: convert, bitmap, index with the memory limit, replacements per iteration
    // and repairBreak, then dictionary compression, all writing files under base.
    const std::vector<std::vector<std::string>> steps = {
        {kTools + "/repair_convert", tmp, base, "1"},
        {kTools + "/repair_build_bitmap", tmp, base},
        {kTools + "/repair_build_index", base, "500000000", "1000", repairBreak},
        {kTools + "/repair_compress_dictionary", base}};
    for (const auto& step : steps) {
        // Each step starts with a freshly written source file, which is removed after the step.
        writeFile(tmp, source.data(), source.size() * 4);
        const Run r = run(step);
        std::remove(tmp.c_str());
        total += r.seconds;
        std::printf("  %-28s %6.2f s  peak %7.1f MB  status %d\n",
                    step[0].substr(step[0].rfind('/') + 1).c_str(), r.seconds, r.peakBytes / 1e6,
                    r.status);
    }
    std::printf("  in memory after loading: about %.2f bits per posting\n",
                8.0 * double(loadedBytes(base)) / double(postings));
    long long bytes = 0;
    std::printf("  files:");
    for (const char* suffix : {".const", ".crp", ".cdict", ".ptr.ulongs", ".lens", ".bitmappost"}) {
        const long long size = fileSize(base + suffix);
        bytes += size;
        std::printf(" %s %lld", suffix, size);
        // Each index file is deleted once it has been measured.
        std::remove((base + suffix).c_str());
    }
    std::printf("\n  total %.2f s; files %lld bytes = %.2f bits per posting\n", total, bytes,
                8.0 * bytes / double(postings));
}

}  // namespace

int main(int argc, char** argv) {
    std::string gcide = "/tmp/gcache/gcide.docs", dir = "/tmp";
    CollectionShape shape;
    shape.lists = 300000;
    shape.documents = 4000000;
    shape.zipf = 1.0;
    shape.longest = 0.2;
    // Options come in pairs; a lone last argument is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--gcide") gcide = argv[i + 1];
        else if (key == "--lists") shape.lists = unsigned(std::atol(argv[i + 1]));
        else if (key == "--docs") shape.documents = unsigned(std::atol(argv[i + 1]));
        else if (key == "--work") dir = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: repair_bench [--gcide FILE] [--lists N] [--docs N] [--work DIR]\n");
            return 2;
        }
    }
    // Started before any lists are made. The work directory carries the process id, so concurrent
    // runs do not share files.
    startLauncher();
    dir += "/repair_bench." + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);

    const std::vector<unsigned> zipf = make_source_lists(shape);
    benchSequence("zipf", gapSequence(zipf), dir);
    // When REPAIR_BENCH_ONLY_ZIPF is set, the run ends after the Zipfian sequence, with no index
    // builds.
    if (std::getenv("REPAIR_BENCH_ONLY_ZIPF")) return 0;
    if (fileSize(gcide) > 0) {
        const std::vector<unsigned> docs = documentLists(gcide);
        benchSequence("gcide", gapSequence(docs), dir);
        // The GCIDE index is built twice, once with repairBreak 59 and once with 0.
        benchIndex("gcide", docs, dir, "59.000000000000000");
        benchIndex("gcide", docs, dir, "0.000000000000000");
    } else {
        std::printf("\n(no GCIDE cache at %s: run scripts/fetch_gcide.sh)\n", gcide.c_str());
    }
    benchIndex("zipf", zipf, dir, "59.000000000000000");
    // rmdir removes only an empty directory; the bench functions have already deleted their files.
    rmdir(dir.c_str());
    return 0;
}
