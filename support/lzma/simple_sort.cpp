/*
 * Both record types are ordered by one template over std::stable_sort that compares the key alone,
 * so records of equal length keep the order they came in.
 */
#include "support/lzma/simple_sort.h"

#include <algorithm>

namespace {

template <class Record>
void sort_by_key(Record* records, unsigned int count) {
    std::stable_sort(records, records + count,
                     [](const Record& a, const Record& b) { return a.key < b.key; });
}

}  // namespace

extern "C" void simplesortAsc(tsort* records, unsigned int count) { sort_by_key(records, count); }

extern "C" void simplesortAsc_Rep(tsort_Rep* records, unsigned int count) {
    sort_by_key(records, count);
}
