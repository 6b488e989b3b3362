// Small collections the seed writers build their files from: lists that
// show runs, single ids, empty lists, long gaps and, for the byte-code
// library, a long repetitive list that LZMA keeps.
#ifndef FUZZ_SEED_COLLECTIONS_H
#define FUZZ_SEED_COLLECTIONS_H

#include <string>
#include <vector>

namespace fuzz {

using Lists = std::vector<std::vector<unsigned int>>;

std::vector<Lists> seed_collections();

// The source-lists words of a collection (count, largest id, lengths and ids).
std::vector<unsigned int> source_words(const Lists& lists);

// Copies the file `from` to `to`; false when either cannot be opened.
bool copy_file(const std::string& from, const std::string& to);

}  // namespace fuzz

#endif
