/*
 * Builds the source array list by list: list i draws about longest · documents / (i+1)^zipf ids
 * uniformly, then sorts them and drops duplicates, so a stored length can fall below the number
 * drawn.
 */
#include "synthetic_collection.h"

#include <algorithm>
#include <cmath>
#include <random>

std::vector<unsigned> make_source_lists(const CollectionShape& shape) {
    std::mt19937 rng(shape.seed);
    std::uniform_int_distribution<unsigned> doc(0, shape.documents - 1);
    std::vector<unsigned> words{shape.lists, shape.documents - 1};
    std::vector<unsigned> ids;
    for (unsigned i = 0; i < shape.lists; ++i) {
        // With the defaults, list 0 draws 0.3 · 1,000,000 = 300,000 ids and list 9 draws 30,000.
        const double expected = shape.longest * shape.documents / std::pow(i + 1.0, shape.zipf);
        // At least one draw per list, so no list is empty.
        const unsigned length = std::max(1u, static_cast<unsigned>(expected));
        ids.resize(length);
        for (unsigned& id : ids) id = doc(rng);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        words.push_back(static_cast<unsigned>(ids.size()));
        words.insert(words.end(), ids.begin(), ids.end());
    }
    return words;
}
