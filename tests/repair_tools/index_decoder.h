// A small decoder of the six Re-Pair index files, written from their
// formats alone, that checks every invariant a loader takes for granted
// and gives back each list's document ids.
#ifndef TESTS_REPAIR_TOOLS_INDEX_DECODER_H
#define TESTS_REPAIR_TOOLS_INDEX_DECODER_H

#include <cstdint>
#include <string>
#include <vector>

struct DecodedIndex {
    uint64_t sizeUncompressed = 0;
    uint32_t maxLenPosting = 0;
    uint32_t numBitmaps = 0;
    uint32_t threshold = 0;
    uint64_t seqLength = 0;    // m
    uint64_t positions = 0;    // P, dictionary positions
    std::vector<std::vector<uint32_t>> lists;
};

// Throws std::runtime_error describing the first broken invariant.
DecodedIndex decodeIndex(const std::string& base);

#endif
