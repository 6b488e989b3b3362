// A synthetic document collection in the il source-lists format: list
// lengths follow a Zipf-like law, ids are uniform within the collection.
#ifndef DEMO_SYNTHETIC_COLLECTION_H
#define DEMO_SYNTHETIC_COLLECTION_H

#include <cstdint>
#include <vector>

struct CollectionShape {
    unsigned lists = 20000;
    unsigned documents = 1000000;
    double zipf = 1.0;            // list i has about longest / (i+1)^zipf ids
    double longest = 0.3;         // fraction of the documents in the longest list
    std::uint32_t seed = 42;
};

// numLists, maxPost, then length and ids of every list.
std::vector<unsigned> make_source_lists(const CollectionShape& shape);

#endif
