/*
 * Keeps the set in five bitmap levels where a bit in level k + 1 says that word of level k is
 * non-zero. addValue sets bits upward until it meets a word already non-empty; successor climbs
 * only when the rest of a word is empty, then follows the summary back down. firstValue lives
 * outside the bitmaps and is merged into every answer.
 */
#include "support/lz/tree_list.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr unsigned int NONE = TREE_LIST_NO_VALUE;

// Smallest set position >= x in levels[k], or NONE.
unsigned int successor(const TreeList* list, int k, unsigned int x) {
    const auto& words = list->levels[k];
    std::size_t w = x >> 6;
    if (w >= words.size()) return NONE;
    // Drops the bits below x within its word.
    uint64_t masked = words[w] & (~0ULL << (x & 63));
    if (masked) return static_cast<unsigned int>((w << 6) | __builtin_ctzll(masked));
    // The top level has no summary above it, so its words are scanned one by one.
    if (k + 1 == TreeList::LEVELS) {
        for (w++; w < words.size(); w++)
            if (words[w]) return static_cast<unsigned int>((w << 6) | __builtin_ctzll(words[w]));
        return NONE;
    }
    // Asks the level above for the next non-empty word after w; x = 70 with bits 6..63 of word 1
    // empty and word 5 the next non-empty gives 5 * 64 + the lowest set bit of word 5.
    unsigned int next = successor(list, k + 1, static_cast<unsigned int>(w + 1));
    if (next == NONE) return NONE;
    return static_cast<unsigned int>((static_cast<std::size_t>(next) << 6) | __builtin_ctzll(words[next]));
}

// Grows the levels so that row fits; `exact` allocates no spare room.  Each
// level keeps room for every word of the level below.
void makeRoom(TreeList* list, std::size_t row, bool exact) {
    std::size_t needed = (row >> 6) + 1;
    for (int k = 0; k < TreeList::LEVELS; k++) {
        auto& words = list->levels[k];
        // Doubling keeps repeated single-row growth amortized; exact sizing is for reserveRows.
        if (words.size() < needed) words.resize(exact || needed >= 2 * words.size() ? needed : 2 * words.size());
        // The level above gets a bit for every word of this level, spare words included: 1000
        // words here need 16 above.
        needed = ((words.size() - 1) >> 6) + 1;
    }
}

}  // namespace

TreeList* newTreeList() { return new TreeList(); }

void reserveRows(TreeList* list, unsigned int rows) {
    if (rows > 0) makeRoom(list, rows - 1, true);
}

void addValue(TreeList* list, unsigned int row) {
    makeRoom(list, row, false);
    std::size_t position = row;
    for (int k = 0; k < TreeList::LEVELS; k++) {
        uint64_t& word = list->levels[k][position >> 6];
        bool wasEmpty = word == 0;
        word |= 1ULL << (position & 63);
        // A word that was already non-empty has its summary bit set, and so do all levels above
        // it.
        if (!wasEmpty) break;
        position >>= 6;
    }
}

long nextValue(const TreeList* list, unsigned int x) {
    unsigned int found = successor(list, 0, x);
    unsigned int first = list->firstValue;
    // firstValue wins only when it is at or past x and below what the bitmaps gave.
    if (first != NONE && first >= x && (found == NONE || first < found)) found = first;
    return found == NONE ? -1 : static_cast<long>(found);
}

long nextValueBelow(const TreeList* list, unsigned int x, unsigned int end) {
    if (x >= end) return -1;
    // Ranges longer than 512 rows go through the levels.
    constexpr unsigned int SHORT_RANGE = 8 * 64;
    if (end - x > SHORT_RANGE) {
        long found = nextValue(list, x);
        return found < static_cast<long>(end) ? found : -1;
    }
    unsigned int found = NONE;
    const auto& words = list->levels[0];
    // Clamps to the words that exist; with no words at all the loop does not run.
    std::size_t last = std::min<std::size_t>((end - 1) >> 6, words.size() ? words.size() - 1 : 0);
    for (std::size_t w = x >> 6; w < words.size() && w <= last; w++) {
        uint64_t word = words[w];
        if (w == x >> 6) word &= ~0ULL << (x & 63);
        if (word) {
            unsigned int at = static_cast<unsigned int>((w << 6) | __builtin_ctzll(word));
            // The first set bit may lie at or past end in the last word; then no member is in
            // range and the search stops anyway.
            if (at < end) found = at;
            break;
        }
    }
    unsigned int first = list->firstValue;
    if (first != NONE && first >= x && first < end && (found == NONE || first < found)) found = first;
    return found == NONE ? -1 : static_cast<long>(found);
}

void prefetchValue(const TreeList* list, unsigned int x) {
    const auto& words = list->levels[0];
    if ((x >> 6) < words.size()) __builtin_prefetch(&words[x >> 6]);
}

void freeTreeList(TreeList* list) { delete list; }
