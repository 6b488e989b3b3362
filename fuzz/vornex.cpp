// vornex's two input files X.R and X.C (one input cut by fuzz::split_files)
// expanded twice: by vornex itself (its program body, run in this process)
// and by the build programs' reader, Grammar::read and Grammar::expand.
// When both accept the files, the two expansions must be the same.  Output
// past 4 MiB is cut off by a file-size limit (vornex then reports the failed
// write), and the in-memory expansion stops at the same length.
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "tools/repair/grammar_files.h"
#include "tools/repair/tool_main.h"

int vornexRun(int argc, char** argv);

namespace {

constexpr uint64_t kMaxInts = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A failed write, not a signal, past the limit.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4 * kMaxInts, 4 * kMaxInts};
    setrlimit(RLIMIT_FSIZE, &limit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> files = fuzz::split_files(data, size, 2);
    const std::string rules = fuzz::write_file("x.R", reinterpret_cast<const uint8_t*>(files[0].data()),
                                               files[0].size());
    const std::string sequence = fuzz::write_file(
        "x.C", reinterpret_cast<const uint8_t*>(files[1].data()), files[1].size());
    std::string base = fuzz::scratch() + "x";
    char program[] = "vornex";
    char* argv[] = {program, &base[0], nullptr};
    const int status = vornexRun(2, argv);

    std::vector<int32_t> expanded;
    bool whole = false;
    try {
        const repair::Grammar g = repair::Grammar::read(rules, sequence);
        g.expansionLengths();
        whole = g.expand(expanded, kMaxInts);
    } catch (const repair::ToolError&) {
        return 0;
    }
    if (status == 0 && whole) {
        const std::string out = fuzz::read_file(base);
        if (out.size() != 4 * expanded.size() ||
            (out.size() && std::memcmp(out.data(), expanded.data(), out.size()) != 0))
            std::abort();  // the two readers disagree on the same files
    }
    return 0;
}
