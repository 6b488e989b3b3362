// Reading and writing the word array of a bit vector stream: the
// n/32 + 1 words of an n-bit vector, unsigned 32-bit in host order.
#ifndef SUCCINCT_WORD_STREAM_H
#define SUCCINCT_WORD_STREAM_H

#include <algorithm>
#include <cstdio>
#include <new>

namespace succinct_detail {

inline unsigned int wordsForBits(unsigned int n) { return n / 32 + 1; }

// False when the stream is known to end before `bytes` more bytes: a
// seekable stream is measured (and left where it was), any other is
// assumed to hold them.  Loaders ask before allocating by a count read from
// the stream, so a damaged count cannot ask for more memory than the
// stream's own size.
inline bool streamHolds(FILE* stream, unsigned long long bytes) {
    const long at = ftell(stream);
    if (at < 0 || fseek(stream, 0, SEEK_END) != 0) {
        clearerr(stream);
        return true;
    }
    const long end = ftell(stream);
    if (fseek(stream, at, SEEK_SET) != 0) return false;
    return end >= at && static_cast<unsigned long long>(end - at) >= bytes;
}

// Reads `count` words into a new[] array handed to *out.  Returns 0, 1 when
// the array cannot be allocated, 27 when the stream runs short (nothing is
// kept then).  A stream that cannot be measured is read a chunk at a time,
// so memory grows only with the words really there.
inline int readWords(FILE* stream, unsigned long long count, unsigned int** out) {
    if (!streamHolds(stream, 4 * count)) return 27;
    constexpr unsigned long long kChunk = 1u << 20;
    unsigned long long capacity = count < kChunk ? count : kChunk;
    unsigned int* words = new (std::nothrow) unsigned int[capacity + 1];
    if (words == nullptr) return 1;
    for (unsigned long long done = 0; done < count;) {
        if (done == capacity) {
            const unsigned long long grown = count - capacity < capacity ? count : 2 * capacity;
            unsigned int* larger = new (std::nothrow) unsigned int[grown + 1];
            if (larger == nullptr) {
                delete[] words;
                return 1;
            }
            std::copy(words, words + done, larger);
            delete[] words;
            words = larger;
            capacity = grown;
        }
        const size_t part = static_cast<size_t>(capacity - done);
        if (fread(words + done, sizeof *words, part, stream) != part) {
            delete[] words;
            return 27;
        }
        done = capacity;
    }
    *out = words;
    return 0;
}

// Reads the words of an n-bit vector; codes as for readWords.
inline int readWordArray(FILE* stream, unsigned int n, unsigned int** out) {
    return readWords(stream, wordsForBits(n), out);
}

inline bool writeWords(FILE* stream, const unsigned int* words, unsigned int count) {
    return fwrite(words, sizeof *words, count, stream) == count;
}

// A save is complete only once its bytes have left the stdio buffer: on a
// nearly full disk the last writes fail only when flushed.
inline bool flushed(FILE* stream) { return fflush(stream) == 0; }

}  // namespace succinct_detail

#endif
