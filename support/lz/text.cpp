/*
 * Reads a file whole into a huge-page buffer, writes bytes back out, and builds the reversed text
 * with its last byte left in place.
 */
#include "support/lz/text.h"

#include "support/lz/large_alloc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

unsigned char* readText(const char* fileName, unsigned int* n) {
    *n = 0;
    FILE* f = std::fopen(fileName, "rb");
    if (!f) return nullptr;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // The file is refused when its size cannot be learned, exceeds the signed 32-bit limit, or the
    // rewind fails.
    if (size < 0 || size > INT32_MAX || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    unsigned char* text = static_cast<unsigned char*>(allocateLarge(size));
    // A short read counts as a failure; a null buffer skips fread.
    bool complete = text && std::fread(text, 1, size, f) == static_cast<size_t>(size);
    std::fclose(f);
    if (!complete) {
        std::free(text);
        return nullptr;
    }
    *n = static_cast<unsigned int>(size);
    return text;
}

unsigned char* reverseText(const unsigned char* text, unsigned int n) {
    if (n == 0) return nullptr;
    unsigned char* reversed = static_cast<unsigned char*>(allocateLarge(n));
    if (!reversed) return nullptr;
    // For "abc$" (n = 4), j = 0, 1, 2 read text[2], text[1], text[0], giving "cba$".
    for (unsigned int j = 0; j + 1 < n; j++) reversed[j] = text[n - 2 - j];
    reversed[n - 1] = text[n - 1];
    return reversed;
}

bool saveText(const unsigned char* bytes, unsigned int n, const char* fileName) {
    FILE* f = std::fopen(fileName, "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes, 1, n, f) == n;
    // fclose is checked too, since buffered bytes may fail to reach the file only when it is
    // flushed there.
    if (std::fclose(f) == 0 && written) return true;
    std::remove(fileName);  // a cut-short copy must not pass for the text
    return false;
}
