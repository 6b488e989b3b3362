// The source-lists file: the il source array stored as it is passed to
// build_il, unsigned 32-bit little-endian words with nothing around them:
// numLists, the largest document id, then per list its length and its ids
// in strictly increasing order.
#ifndef TOOLS_CILT_SOURCE_LISTS_FILE_H
#define TOOLS_CILT_SOURCE_LISTS_FILE_H

#include <cstdint>
#include <string>
#include <vector>

namespace cilt {

struct SourceLists {
    std::vector<uint32_t> words;  // the whole array
    std::vector<size_t> offsets;  // per list: index of its length word

    uint32_t lists() const { return words.empty() ? 0 : words[0]; }
    // Number of documents: one more than the larger of the declared and the
    // largest id.
    uint64_t documents = 0;
    uint64_t postings() const { return words.size() - 2 - lists(); }
    uint32_t length(uint32_t id) const { return words[offsets[id]]; }
    const uint32_t* ids(uint32_t id) const { return words.data() + offsets[id] + 1; }
};

// Reads and checks the whole file; a Failure naming the file when it is
// missing, empty, truncated, padded or not made of increasing lists.
SourceLists read_source_lists(const std::string& file);
// Writes the array as it stands.
void write_source_lists(const std::string& file, const std::vector<uint32_t>& words);

}  // namespace cilt

#endif
