// Writes seeds for the stream targets, each into its folder: argv[1] for
// BitRankW32Int, argv[2] for BitMapW32Int, argv[3] for permutations, and
// argv[4] for the suffix-array index (2-byte length of the ".sa" file, that
// file, then the text).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "sa_index/SAu.h"
#include "succinct/bitmapw32int.h"
#include "succinct/bitrankw32int.h"
#include "succinct/static_bitsequence_builder_brw32.h"
#include "succinct/static_permutation_mrrr.h"

namespace {

// Shared by every seed writer here and handed by main to seeds_status, so one failed file anywhere
// gives a failing status.
int failures = 0;

// Runs save(stream) into the file `path`.
template <class Save>
void save_to(const std::string& path, Save save) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // A file that does not open, a save that returns nonzero, and a failed close each count once;
    // only an opened file is closed.
    if (!f || save(f) != 0) ++failures;
    if (f && std::fclose(f) != 0) ++failures;
}

void bit_vector_seeds(const std::string& rank, const std::string& map) {
    // The fixed seed makes every run write the same bit vectors.
    std::mt19937 rng(1);
    int k = 0;
    for (unsigned int n : {1u, 31u, 32u, 100u, 1000u}) {
        for (unsigned int factor : {0u, 1u, 3u}) {
            // One spare word covers the partial last word; n = 32 gives 2 words and n = 31 gives
            // 1. Each bit is set with a chance of about one in three.
            std::vector<unsigned int> words(n / 32 + 1, 0);
            for (unsigned int i = 0; i < n; ++i)
                if (rng() % 3 == 0) words[i / 32] |= 1u << (i % 32);
            BitRankW32Int v(words.data(), n, false, factor);
            // Both folders get the same name for the same bits: 5 sizes times 3 factors give seed0
            // to seed14 in each.
            const std::string name = "/seed" + std::to_string(k++);
            save_to(rank + name, [&](FILE* f) { return v.save(f); });
            BitMapW32Int m(words.data(), n, false);
            save_to(map + name, [&](FILE* f) { return m.save(f); });
        }
    }
}

void permutation_seeds(const std::string& folder) {
    int k = 0;
    for (unsigned int n : {1u, 4u, 50u, 300u}) {
        for (unsigned int t : {1u, 4u, 32u}) {
            std::vector<unsigned int> elements(n);
            std::iota(elements.begin(), elements.end(), 0u);
            // Seeding with n + t gives each (n, t) pair its own fixed shuffle of 0 to n-1.
            std::shuffle(elements.begin(), elements.end(), std::mt19937(n + t));
            static_bitsequence_builder* builder = new static_bitsequence_builder_brw32(20);
            static_permutation_mrrr p(elements.data(), n, t, builder);
            delete builder;
            save_to(folder + "/seed" + std::to_string(k++), [&](FILE* f) { return p.save(f); });
        }
    }
}

void sa_index_seeds(const std::string& folder) {
    int k = 0;
    // Each text is a std::string copy, so &text[0] is a writable pointer for build_index.
    for (std::string text : {"banana", "abracadabra", "aaaaaaaaaaaaaaaa", "mississippi$",
                             "the quick brown fox jumps over the lazy dog"}) {
        void* index = nullptr;
        const std::string base = fuzz::scratch() + "text" + std::to_string(k);
        if (build_index(reinterpret_cast<unsigned char*>(&text[0]), text.size(), "copy_text",
                        &index) != 0 ||
            save_index(index, base.c_str()) != 0) {
            // k is not advanced on failure, so the seed names stay consecutive.
            ++failures;
            continue;
        }
        free_index(index);
        const std::string sa = fuzz::read_file(base + ".sa");
        std::string input;
        // Two little-endian length bytes, as the suffix-array target reads them: a 300-byte ".sa"
        // file gives 0x2C then 0x01.
        input += static_cast<char>(sa.size() & 0xFF);
        input += static_cast<char>(sa.size() >> 8);
        input += sa + text;
        if (!fuzz::put_file(folder + "/seed" + std::to_string(k++), input)) ++failures;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s BITRANK_DIR BITMAP_DIR PERMUTATION_DIR SA_INDEX_DIR\n",
                     argv[0]);
        return 2;
    }
    // Failures from all three writers add up into the one total passed to seeds_status.
    bit_vector_seeds(argv[1], argv[2]);
    permutation_seeds(argv[3]);
    sa_index_seeds(argv[4]);
    return fuzz::seeds_status(argv[0], failures);
}
