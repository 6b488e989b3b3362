// Writes seeds for an inverted-list library's fuzz target: the index files
// that save_il writes for the seed collections, into the folder argv[1].
// With a second folder argv[2], also the source-lists words of each
// collection (for the source-lists target).

#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/fuzz_files.h"
#include "fuzz/seed_collections.h"
#include "il/interface.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR [SOURCE_SEED_DIR]\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const auto collections = fuzz::seed_collections();
    int failures = 0;
    {
        const fuzz::QuietStreams quiet;  // the libraries trace every build
        for (size_t k = 0; k < collections.size(); ++k) {
            const std::vector<unsigned int> words = fuzz::source_words(collections[k]);
            const std::string name = "seed" + std::to_string(k);
            if (argc > 2) {
                FILE* f = std::fopen((std::string(argv[2]) + "/" + name).c_str(), "wb");
                if (!f || std::fwrite(words.data(), 4, words.size(), f) != words.size()) ++failures;
                if (f) std::fclose(f);
            }
            auto* source = static_cast<unsigned int*>(Malloc(4 * words.size()));
            std::memcpy(source, words.data(), 4 * words.size());
            void* index = nullptr;
            const std::string base = fuzz::scratch() + name;
            if (build_il(source, words.size(), nullptr, &index) != 0 ||
                save_il(index, const_cast<char*>(base.c_str())) != 0 ||
                !fuzz::copy_file(base + INDEX_SUFFIX, folder + name))
                ++failures;
            if (index) free_il(index);
        }
    }
    return fuzz::seeds_status(argv[0], failures);
}
