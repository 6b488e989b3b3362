/*
 * Holds a plain bit vector over borrowed or owned words and moves it to and from a stdio stream as
 * the bit count followed by its words; load reads the new array in full before it touches the old
 * one.
 */
#include "succinct/bitmapw32int.h"

#include "succinct/word_stream.h"

BitMapW32Int::BitMapW32Int(unsigned int* words, unsigned int n, bool owner)
    : bitArray(words), ownsArray(owner), length(n) {}

BitMapW32Int::BitMapW32Int(FILE* stream, int* error)
    : bitArray(nullptr), ownsArray(false), length(0) {
    *error = load(stream);
}

BitMapW32Int::~BitMapW32Int() {
    if (ownsArray) delete[] bitArray;
}

bool BitMapW32Int::IsBitSet(unsigned int i) {
    // Positions at or past length read as unset without indexing the words.
    return i < length && ((bitArray[i / 32] >> (i % 32)) & 1u);
}

unsigned int BitMapW32Int::SpaceRequirementInBits() { return ownsArray ? length : 0; }

int BitMapW32Int::save(FILE* stream) {
    if (stream == nullptr) return 20;
    if (fwrite(&length, sizeof length, 1, stream) != 1 ||
        !succinct_detail::writeWords(stream, bitArray, succinct_detail::wordsForBits(length)) ||
        !succinct_detail::flushed(stream))
        return 21;
    return 0;
}

int BitMapW32Int::load(FILE* stream) {
    if (stream == nullptr) return 23;
    unsigned int n;
    if (fread(&n, sizeof n, 1, stream) != 1) return 25;
    unsigned int* words;
    const int code = succinct_detail::readWordArray(stream, n, &words);
    if (code != 0) return code;
    // Reached only after the read succeeded, so a failed load keeps the old words.
    if (ownsArray) delete[] bitArray;
    bitArray = words;
    ownsArray = true;
    length = n;
    return 0;
}
