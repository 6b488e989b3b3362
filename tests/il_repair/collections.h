// Random posting-list collections for the tests and the brute-force
// answers the operations are compared with.
#ifndef TESTS_IL_REPAIR_COLLECTIONS_H
#define TESTS_IL_REPAIR_COLLECTIONS_H

#include <memory>
#include <string>
#include <vector>

#include "il_repair/RepairPost.h"
#include "tests/il_repair/index_writer.h"

namespace repair_test {

// `count` lists over documents 0 .. universe - 1 of every kind the
// grammar and the bitmaps must handle: empty lists, single ids (0 and the
// last document among them), dense lists, evenly spaced lists (long runs of
// one gap, hence deep rules), lists that repeat pieces of one another, and
// random sparse lists.
Lists randomLists(unsigned int seed, unsigned int count, unsigned int universe);

// The source-lists array of the il interface for `lists`.
std::vector<unsigned int> sourceArray(const Lists& lists, unsigned int universe);

// Brute-force intersection of some of the lists (ids 0-based).
std::vector<unsigned int> intersection(const Lists& lists, const std::vector<unsigned int>& ids);

// Loads a RepairPost with its traces captured and dropped.
std::unique_ptr<RepairPost> loadQuietly(const std::string& base);

// The ids of an array of n values, to compare with gtest.
inline std::vector<unsigned int> asVector(const unsigned int* values, unsigned int n) {
    return std::vector<unsigned int>(values, values + n);
}

}  // namespace repair_test

#endif
