#include "support/lzma/simple_sort.h"

#include <algorithm>

extern "C" void simplesortAsc(tsort* records, unsigned int count) {
    std::stable_sort(records, records + count,
                     [](const tsort& a, const tsort& b) { return a.key < b.key; });
}
