/*
 * Builds the benchmark collections as per-term lists of document ids and flattens them into one
 * word array. Both builders append document ids in increasing order and skip repeats, so each list
 * is ascending and free of duplicates. Each builder ends with finish, which recounts postings.
 * source() then reserves from that count and writes the list count, the largest document id, and
 * each list's length followed by its ids.
 */
#include "bench/il_repair/corpora.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <random>
#include <unordered_map>

std::vector<unsigned int> Corpus::source() const {
    std::vector<unsigned int> words{static_cast<unsigned int>(lists.size()), documents - 1};
    // Two header words, one length word per list and every id: exact only while postings matches
    // the lists, which finish keeps true.
    words.reserve(2 + lists.size() + postings);
    for (const auto& list : lists) {
        words.push_back(static_cast<unsigned int>(list.size()));
        words.insert(words.end(), list.begin(), list.end());
    }
    return words;
}

namespace {

// Sets postings to the sum of all list sizes; each builder calls it last.
void finish(Corpus& c) {
    c.postings = 0;
    for (const auto& list : c.lists) c.postings += list.size();
}

}  // namespace

Corpus zipfCorpus(unsigned int documents, unsigned int vocabulary, unsigned int termsPerDocument,
                  unsigned int seed) {
    std::mt19937_64 rng(seed);
    std::vector<double> cdf(vocabulary);
    double total = 0;
    // Running sum of 1/(t+1), so term t is drawn with weight 1/(t+1); with vocabulary 3 the cdf is
    // 1, 1.5, 1.833.
    for (unsigned int t = 0; t < vocabulary; ++t) cdf[t] = total += 1.0 / (t + 1);
    std::uniform_real_distribution<double> uniform(0, total);
    auto draw = [&] {
        // First term whose cumulative weight reaches the uniform value: with the cdf above, 1.2
        // picks term 1.
        return static_cast<unsigned int>(std::lower_bound(cdf.begin(), cdf.end(), uniform(rng)) - cdf.begin());
    };

    Corpus c;
    c.name = "zipf";
    c.documents = documents;
    c.lists.resize(vocabulary);
    std::vector<unsigned int> topic(300), terms;
    for (unsigned int d = 0; d < documents; ++d) {
        // Every 64 documents the topic is redrawn among ids 100 and up, clear of the most frequent
        // Zipf terms; this needs vocabulary above 100.
        if (d % 64 == 0)
            for (auto& t : topic) t = 100 + static_cast<unsigned int>(rng() % (vocabulary - 100));
        terms.clear();
        for (unsigned int k = 0; k < termsPerDocument; ++k)
            terms.push_back(k % 3 == 0 ? topic[rng() % topic.size()] : draw());
        std::sort(terms.begin(), terms.end());
        // Repeated draws collapse to one posting, and because d only grows each list stays
        // ascending.
        terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
        for (unsigned int t : terms) c.lists[t].push_back(d);
    }
    finish(c);
    return c;
}

Corpus textCorpus(const std::string& name, const std::string& path) {
    Corpus c;
    c.name = name;
    // An unreadable file makes the first getline fail, leaving no lists and zero documents.
    std::ifstream in(path);
    std::unordered_map<std::string, unsigned int> ids;
    std::string line, term;
    unsigned int d = 0;
    while (std::getline(in, line)) {
        // The trailing separator flushes a term that ends the line.
        line.push_back(' ');
        for (char ch : line) {
            const unsigned char u = static_cast<unsigned char>(ch);
            // The u < 128 test limits terms to ASCII, so every byte of a non-ASCII character acts
            // as a separator.
            if (u < 128 && std::isalnum(u)) {
                term.push_back(static_cast<char>(std::tolower(u)));
                continue;
            }
            if (term.empty()) continue;
            // A new term gets the next free id; if the returned id equals the list count the term
            // was new and its list is appended.
            auto it = ids.emplace(term, static_cast<unsigned int>(c.lists.size())).first;
            if (it->second == c.lists.size()) c.lists.emplace_back();
            auto& list = c.lists[it->second];
            // A term repeated within one line adds the document only once.
            if (list.empty() || list.back() != d) list.push_back(d);
            term.clear();
        }
        // Blank lines still count as documents, keeping ids equal to line numbers.
        ++d;
    }
    c.documents = d;
    finish(c);
    return c;
}
