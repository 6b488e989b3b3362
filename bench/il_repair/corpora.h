// The collections of the Re-Pair benchmark: a synthetic Zipfian one and the
// GCIDE dictionary (one entry per line).
#ifndef BENCH_IL_REPAIR_CORPORA_H
#define BENCH_IL_REPAIR_CORPORA_H

#include <string>
#include <vector>

struct Corpus {
    std::string name;
    unsigned int documents = 0;
    std::vector<std::vector<unsigned int>> lists;  // ascending document ids
    unsigned long postings = 0;

    // The source-lists array of the il interface.
    std::vector<unsigned int> source() const;
};

// `documents` documents of about `termsPerDocument` term draws each from a
// Zipf(1) vocabulary of `vocabulary` terms; runs of 64 consecutive
// documents share a topic whose 300 terms take a third of the draws, as
// neighbouring documents of a real collection share subjects.
Corpus zipfCorpus(unsigned int documents, unsigned int vocabulary, unsigned int termsPerDocument,
                  unsigned int seed);

// One document per line; terms are the maximal runs of ASCII letters and
// digits, lower-cased.  An empty corpus when the file cannot be read.
Corpus textCorpus(const std::string& name, const std::string& path);

#endif
