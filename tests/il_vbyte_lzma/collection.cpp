/*
 * Turns a Collection into the flat word array that build_il reads, and computes reference answers:
 * plain intersections and ids decoded from byte codes.
 */
#include "tests/il_vbyte_lzma/collection.h"

#include <algorithm>
#include <iterator>

#include "support/memory_bits.h"

unsigned int* Collection::source(unsigned int* words) const {
    // Layout: the list count, then maxPost, then for each list its length followed by its ids.
    std::vector<unsigned int> flat{static_cast<unsigned int>(lists.size()), maxPost};
    for (const List& l : lists) {
        flat.push_back(static_cast<unsigned int>(l.size()));
        flat.insert(flat.end(), l.begin(), l.end());
    }
    // The array holds four bytes per word, and the caller owns the Malloc'd result.
    auto* array = static_cast<unsigned int*>(Malloc(4 * flat.size()));
    std::copy(flat.begin(), flat.end(), array);
    *words = static_cast<unsigned int>(flat.size());
    return array;
}

List intersection(const List& a, const List& b) {
    List out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

List intersection_of(const Collection& c, const std::vector<unsigned int>& ids) {
    // Starting from the first list and intersecting it with itself again changes nothing; ids must
    // not be empty.
    List out = c.lists[ids[0]];
    for (unsigned int id : ids) out = intersection(out, c.lists[id]);
    return out;
}

List ids_of_codes(const std::vector<unsigned char>& codes) {
    List ids;
    // id starts at ~0u so that the first decoded id equals the first number.
    unsigned int value = 0, shift = 0, id = ~0u;
    for (unsigned char b : codes) {
        value |= unsigned(b & 0x7F) << shift;
        shift += 7;
        // A byte below 128 ends a number, whose groups were ORed in low group first.
        if (b < 128) {
            id += value + 1;
            ids.push_back(id);
            value = shift = 0;
        }
    }
    return ids;
}
