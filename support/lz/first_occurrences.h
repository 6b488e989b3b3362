// The frequent short substrings of a text: for every string of 1 to
// MAX_LENGTH bytes that occurs at least `minCount` times, the first text
// position where it occurs and its suffix-array interval.  Built in one pass
// over the suffix array; a lookup is one hash probe, where finding the same
// answers in the suffix array takes two searches over a wide interval and a
// range minimum.  A table can also be filled with strings and intervals
// found otherwise (keyed by their bytes, without a text).
#ifndef SUPPORT_LZ_FIRST_OCCURRENCES_H
#define SUPPORT_LZ_FIRST_OCCURRENCES_H

#include <cstdint>
#include <utility>
#include <vector>

#include "support/lz/large_alloc.h"

class FirstOccurrences {
public:
    static constexpr unsigned int MAX_LENGTH = 7;
    static constexpr unsigned int NONE = 0xFFFFFFFFu;

    // text[0 .. n-1] ends with a byte occurring nowhere else; SA is its suffix
    // array.  At most maxEntries strings are kept: the longest lengths are
    // given up first when there are more.
    FirstOccurrences(const unsigned char* text, const unsigned int* SA, unsigned int n, unsigned int minCount,
                     std::size_t maxEntries);

    struct Occurrences {
        unsigned int first;      // leftmost text position
        unsigned int firstRow;   // suffix-array rows firstRow ..
        unsigned int rowCount;   // .. firstRow + rowCount - 1
    };

    // A table of strings found otherwise, each given by its key (below) and
    // its occurrences; at most maxEntries are kept, the longest strings given
    // up first.  find(at, length) and prefetch(at, length) need a text and
    // are not to be called on such a table.
    FirstOccurrences(std::vector<std::pair<uint64_t, Occurrences>> entries, std::size_t maxEntries);

    // The string text[at .. at+length-1] (1 <= length <= MAX_LENGTH,
    // at + length <= n), or null when it was not kept.
    const Occurrences* find(unsigned int at, unsigned int length) const;
    // Starts loading what find(at, length) reads.
    void prefetch(unsigned int at, unsigned int length) const;

    // The key of the string whose bytes are those of `bytes` from the lowest
    // up, `length` of them (1 <= length <= MAX_LENGTH; higher bytes are
    // ignored).  With a key, lookups need not read the text, which may then
    // be gone.
    static uint64_t key(uint64_t bytes, unsigned int length) {
        bytes &= (uint64_t(1) << (8 * length)) - 1;
        return bytes | uint64_t(length) << 56;
    }
    const Occurrences* find(uint64_t key) const;
    void prefetch(uint64_t key) const;

private:
    uint64_t keyAt(unsigned int at, unsigned int length) const;
    // 20 bytes (checked below), the key in two halves so that nothing pads
    // it: the table is the parser's largest structure after the suffix array.
    struct Slot {
        Slot(uint64_t key, const Occurrences& value)
            : keyLow(static_cast<uint32_t>(key)), keyHigh(static_cast<uint32_t>(key >> 32)), value(value) {}
        uint64_t key() const { return uint64_t(keyHigh) << 32 | keyLow; }
        uint32_t keyLow, keyHigh;  // key 0 marks a free slot
        Occurrences value;
    };
    static_assert(sizeof(Slot) == 20, "a slot has no padding");
    void insert(const Slot& slot);
    // Sizes the table for `total` strings, all free.
    void clear(std::size_t total);
    // Home slot of a key: the hash scaled to the table's size.
    std::size_t home(uint64_t key) const;

    const unsigned char* text;
    unsigned int n;
    std::vector<Slot, LargeAllocator<Slot>> slots;  // open addressing, read at random: huge pages
};

#endif
