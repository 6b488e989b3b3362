// load_index of the suffix-array index on any bytes: the first two bytes
// give the length L of the ".sa" file, the next L bytes are that file and
// the rest is the text file.  A loaded index then counts, locates and
// displays patterns taken from its text and from the input, and extracts
// ranges around them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_files.h"
#include "sa_index/SAu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t saBytes = data[0] | size_t(data[1]) << 8;
    if (saBytes > size - 2) saBytes = size - 2;
    fuzz::write_file("input.sa", data + 2, saBytes);
    const std::string base = fuzz::write_file("input", data + 2 + saBytes, size - 2 - saBytes);
    void* index = nullptr;
    if (load_index(base.c_str(), &index) != 0) return 0;
    unsigned long n = 0;
    get_length(index, &n);
    // Patterns: every short piece of the input, which overlaps the text.
    for (size_t at = 0; at + 1 < size && at < 64; at += 3) {
        for (unsigned long m : {0ul, 1ul, 3ul, 9ul}) {
            if (at + m > size) continue;
            const unsigned char* pattern = data + at;
            unsigned long occs = 0;
            count(index, pattern, m, &occs);
            unsigned long* positions = nullptr;
            if (locate(index, pattern, m, &positions, &occs) == 0) std::free(positions);
            unsigned char* snippets = nullptr;
            unsigned long* lengths = nullptr;
            if (display(index, pattern, m, 2, &occs, &snippets, &lengths) == 0) {
                std::free(snippets);
                std::free(lengths);
            }
            unsigned char* piece = nullptr;
            unsigned long length = 0;
            if (extract(index, at, at + m, &piece, &length) == 0) std::free(piece);
        }
    }
    free_index(index);
    return 0;
}
