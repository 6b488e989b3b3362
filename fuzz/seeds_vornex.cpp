// Writes seeds for the vornex target into the folder argv[1]: X.R and X.C as
// the Re-Pair compressor writes them for a few integer sequences (runs,
// repeats, separators, none at all), joined by fuzz::join_files.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "tools/repair/grammar_files.h"
#include "tools/repair/repair_engine.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    std::vector<int32_t> repeats;
    for (int k = 0; k < 200; ++k) repeats.push_back(k % 7 == 0 ? -1 : (k * k) % 5 + 1);
    const std::vector<std::vector<int32_t>> sequences = {
        {}, {7}, {1, 2, 1, 2, 1, 2, 1, 2}, {3, 3, 3, 3, 3, 3, 3, 3, 3}, {1, 2, -1, 1, 2, -2, 1, 2}, repeats};
    int failures = 0;
    for (size_t k = 0; k < sequences.size(); ++k) {
        const std::string base = fuzz::scratch() + "seq" + std::to_string(k);
        try {
            repair::RePairEngine engine(sequences[k], repair::EngineOptions{});
            engine.run();
            repair::writeGrammar(engine, base + ".R", base + ".C");
        } catch (const std::exception&) {
            ++failures;
            continue;
        }
        const std::string input = fuzz::join_files({fuzz::read_file(base + ".R"), fuzz::read_file(base + ".C")});
        if (!fuzz::put_file(std::string(argv[1]) + "/seed" + std::to_string(k), input)) ++failures;
    }
    return fuzz::seeds_status(argv[0], failures);
}
