// Turns a document collection (one document per line) into the il
// source-lists file: numLists, largest document id, then for every term its
// list length and the ascending ids of the documents holding it.  Terms are
// maximal runs of ASCII letters and digits, lower-cased; lists come in the
// order in which their terms first appear.
//
// Usage: collection_lists DOCS LISTS
// Prints "documents terms postings" on standard output.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: collection_lists DOCS LISTS\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "collection_lists: cannot read %s\n", argv[1]);
        return 1;
    }
    std::unordered_map<std::string, uint32_t> termIds;
    std::vector<std::vector<uint32_t>> lists;
    uint32_t doc = 0;
    uint64_t postings = 0;
    std::string line, term;
    for (; std::getline(in, line); ++doc) {
        line.push_back(' ');  // closes a term that ends the line
        for (char c : line) {
            if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128) {
                term.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
                continue;
            }
            if (term.empty()) continue;
            auto [it, fresh] = termIds.emplace(term, static_cast<uint32_t>(lists.size()));
            if (fresh) lists.emplace_back();
            std::vector<uint32_t>& list = lists[it->second];
            if (list.empty() || list.back() != doc) {
                list.push_back(doc);
                ++postings;
            }
            term.clear();
        }
    }
    if (doc == 0) {
        std::fprintf(stderr, "collection_lists: %s holds no document\n", argv[1]);
        return 1;
    }
    std::vector<uint32_t> words{static_cast<uint32_t>(lists.size()), doc - 1};
    words.reserve(2 + lists.size() + postings);
    for (const auto& list : lists) {
        words.push_back(static_cast<uint32_t>(list.size()));
        words.insert(words.end(), list.begin(), list.end());
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 4));
    if (!out.flush()) {
        std::fprintf(stderr, "collection_lists: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%u %zu %llu\n", doc, lists.size(), static_cast<unsigned long long>(postings));
    return 0;
}
