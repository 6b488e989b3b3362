// Writes seeds for the Re-Pair target into the folder argv[1]: the six index
// files that build_il and the build programs (in REPAIR_TOOLS_DIR) leave for
// each seed collection, joined into one input by fuzz::join_files; with few
// and with many lists kept as bitmaps.  Each build runs in a child process,
// as build_il ends the process when a step fails.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "fuzz/seed_collections.h"
#include "il/interface.h"

namespace {

const char* const kSuffixes[] = {".const", ".crp", ".cdict", ".ptr.ulongs", ".lens", ".bitmappost"};

std::string parameters(const std::string& base, unsigned int lenBitmapDiv) {
    const std::string tools = REPAIR_TOOLS_DIR;
    return "filename=" + base + "; lenBitmapDiv=" + std::to_string(lenBitmapDiv) +
           "; path2convert=" + tools + "/repair_convert; path2build_bitmap=" + tools +
           "/repair_build_bitmap; path2build_index=" + tools +
           "/repair_build_index; path2compress_dictionary=" + tools + "/repair_compress_dictionary";
}

// Builds the index of `words` under `base` in a child; true when it ended well.
bool build(const std::vector<unsigned int>& words, const std::string& base, unsigned int div) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        fuzz::silence();
        auto* source = static_cast<unsigned int*>(Malloc(4 * words.size()));
        std::memcpy(source, words.data(), 4 * words.size());
        std::string params = parameters(base, div);
        void* index = nullptr;
        const int code = build_il(source, words.size(), &params[0], &index);
        _exit(code == 0 ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    const auto collections = fuzz::seed_collections();
    int failures = 0, k = 0;
    for (const fuzz::Lists& lists : collections) {
        if (lists.empty()) continue;  // build_il needs a list
        for (unsigned int div : {1u, 1000u}) {
            const std::string base = fuzz::scratch() + "repair" + std::to_string(k);
            std::vector<std::string> files;
            if (build(fuzz::source_words(lists), base, div))
                for (const char* suffix : kSuffixes) files.push_back(fuzz::read_file(base + suffix));
            if (files.empty() ||
                !fuzz::put_file(std::string(argv[1]) + "/seed" + std::to_string(k), fuzz::join_files(files)))
                ++failures;
            ++k;
        }
    }
    return fuzz::seeds_status(argv[0], failures);
}
