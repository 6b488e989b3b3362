// An ordered set of suffix-array rows answering successor queries: a bitmap
// over the rows with summary bitmaps above it (one bit per non-empty 64-bit
// word of the level below), grown on demand as larger rows arrive.
#ifndef SUPPORT_LZ_TREE_LIST_H
#define SUPPORT_LZ_TREE_LIST_H

#include <cstdint>
#include <vector>

#include "support/lz/large_alloc.h"

constexpr unsigned int TREE_LIST_NO_VALUE = 0xFFFFFFFFu;

struct TreeList {
    // A member of the set that callers may write directly, without addValue;
    // TREE_LIST_NO_VALUE when unused.
    unsigned int firstValue = TREE_LIST_NO_VALUE;

    // levels[0] holds one bit per row; levels[k + 1] one bit per word of
    // levels[k].  Five levels cover every 32-bit row.
    static constexpr int LEVELS = 5;
    std::vector<uint64_t, LargeAllocator<uint64_t>> levels[LEVELS];
};

TreeList* newTreeList();
// Makes room for every row below `rows` at once, so that inserting them never
// grows the set (growing doubles a level and copies it, the old and the new
// copy alive together).
void reserveRows(TreeList* list, unsigned int rows);
// Inserts row (any value but TREE_LIST_NO_VALUE).
void addValue(TreeList* list, unsigned int row);
// The smallest member >= x, or -1 when there is none.
long nextValue(const TreeList* list, unsigned int x);
// The smallest member in [x, end), or -1 when there is none.  A short range
// is read directly from the bottom level, in one or two cache lines, rather
// than through the levels above.
long nextValueBelow(const TreeList* list, unsigned int x, unsigned int end);
// Starts loading what a query from x reads first.
void prefetchValue(const TreeList* list, unsigned int x);
void freeTreeList(TreeList* list);

#endif
