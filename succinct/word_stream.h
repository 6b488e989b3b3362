// Reading and writing the word array of a bit vector stream: the
// n/32 + 1 words of an n-bit vector, unsigned 32-bit in host order.
#ifndef SUCCINCT_WORD_STREAM_H
#define SUCCINCT_WORD_STREAM_H

#include <cstdio>
#include <new>

namespace succinct_detail {

inline unsigned int wordsForBits(unsigned int n) { return n / 32 + 1; }

// Reads the words of an n-bit vector into a new[] array handed to *out.
// Returns 0, 1 when the array cannot be allocated, 27 when the stream runs
// short (nothing is kept then).
inline int readWordArray(FILE* stream, unsigned int n, unsigned int** out) {
    const unsigned int count = wordsForBits(n);
    unsigned int* words = new (std::nothrow) unsigned int[count];
    if (words == nullptr) return 1;
    if (fread(words, sizeof *words, count, stream) != count) {
        delete[] words;
        return 27;
    }
    *out = words;
    return 0;
}

inline bool writeWords(FILE* stream, const unsigned int* words, unsigned int count) {
    return fwrite(words, sizeof *words, count, stream) == count;
}

}  // namespace succinct_detail

#endif
