/*
 * Builds the fixed seed collections and flattens each into the word sequence the source-lists
 * reader takes. The sequence is the list count, the largest id, then each list as its length
 * followed by its ids. copy_file moves a built index file into a seed folder byte for byte.
 */
#include "fuzz/seed_collections.h"

#include <fstream>

namespace fuzz {

std::vector<Lists> seed_collections() {
    std::vector<unsigned int> run(300), spread;
    for (unsigned int i = 0; i < run.size(); ++i) run[i] = i;
    // Gaps widen quadratically: 3, 100, 391, 876, and so on.
    for (unsigned int i = 0; i < 40; ++i) spread.push_back(i * i * 97 + 3);
    return {
        {},
        {{0, 1, 2, 5, 6, 10}},
        {{3}, {}, {0}, {7, 1000, 100000}},
        {run, spread, {2, 3, 4, 200}, {0, 2}},
    };
}

std::vector<unsigned int> source_words(const Lists& lists) {
    unsigned int largest = 0;
    for (const auto& l : lists)
        if (!l.empty() && l.back() > largest) largest = l.back();
    // For {{3}, {}, {0}, {7, 1000, 100000}} the words are 4, 100000, 1, 3, 0, 1, 0, 3, 7, 1000,
    // 100000.
    std::vector<unsigned int> words{static_cast<unsigned int>(lists.size()), largest};
    for (const auto& l : lists) {
        words.push_back(static_cast<unsigned int>(l.size()));
        words.insert(words.end(), l.begin(), l.end());
    }
    return words;
}

bool copy_file(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    if (!in || !out) return false;
    out << in.rdbuf();
    // The output stream is checked after the copy, so a failed write reports false.
    return static_cast<bool>(out);
}

}  // namespace fuzz
