// Posting-list collections for the tests: source arrays and brute-force
// answers.
#ifndef TESTS_IL_VBYTE_LZMA_COLLECTION_H
#define TESTS_IL_VBYTE_LZMA_COLLECTION_H

#include <vector>

using List = std::vector<unsigned int>;

struct Collection {
    std::vector<List> lists;
    unsigned int maxPost = 0;  // declared largest id

    unsigned int add(List list) {
        lists.push_back(std::move(list));
        return static_cast<unsigned int>(lists.size() - 1);
    }
    // The source array build_il takes (from Malloc) and its length in words.
    unsigned int* source(unsigned int* words) const;
};

List intersection(const List& a, const List& b);
List intersection_of(const Collection& c, const std::vector<unsigned int>& ids);

// The document ids decoded from a byte-code string.
List ids_of_codes(const std::vector<unsigned char>& codes);

#endif
