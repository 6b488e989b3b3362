// Leftmost occurrences of the frequent short substrings of a text: for every
// string of 1 to MAX_LENGTH bytes that occurs at least `minCount` times, the
// first text position where it occurs.  Built in one pass over the suffix
// array; lookups are one hash probe, where finding the same answer in the
// suffix array takes two searches over a wide interval and a range minimum.
#ifndef SUPPORT_LZ_FIRST_OCCURRENCES_H
#define SUPPORT_LZ_FIRST_OCCURRENCES_H

#include <cstdint>
#include <vector>

class FirstOccurrences {
public:
    static constexpr unsigned int MAX_LENGTH = 7;
    static constexpr unsigned int NONE = 0xFFFFFFFFu;

    // text[0 .. n-1] ends with a byte occurring nowhere else; SA is its suffix
    // array.  At most maxEntries strings are kept: the longest lengths are
    // given up first when there are more.
    FirstOccurrences(const unsigned char* text, const unsigned int* SA, unsigned int n, unsigned int minCount,
                     std::size_t maxEntries);

    // First position of text[at .. at+length-1] (1 <= length <= MAX_LENGTH,
    // at + length <= n), or NONE when that string was not kept.
    unsigned int first(unsigned int at, unsigned int length) const;

    // Bytes held.
    std::size_t bytes() const { return keys.size() * (sizeof(uint64_t) + sizeof(unsigned int)); }

private:
    uint64_t keyAt(unsigned int at, unsigned int length) const;
    void insert(uint64_t key, unsigned int position);

    const unsigned char* text;
    unsigned int n;
    unsigned int shift = 64;
    std::vector<uint64_t> keys;  // open addressing; 0 marks a free slot
    std::vector<unsigned int> positions;
};

#endif
