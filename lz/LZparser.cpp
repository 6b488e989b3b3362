/*
 * Loads the text, rejects it unless its last byte occurs nowhere else, and opens the three parse
 * files. report appends one little-endian record to each file and adds add_bits to totalBits. A
 * failed write or close removes all three files before the process ends, so a partial parse is
 * removed.
 */
#include "lz/LZparser.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "lz/fatal.h"
#include "support/lz/text.h"

namespace {

FILE* openParseFile(const char* fileName, const char* suffix) {
    // 2048 = MAX_NAME 2041 + 6 for ".start" + the NUL.
    char name[2048];
    std::snprintf(name, sizeof name, "%s%s", fileName, suffix);
    FILE* f = std::fopen(name, "wb");
    if (!f) lzFatal("Error: cannot open the parse file %s\n", name);
    return f;
}

bool writeWord(FILE* f, unsigned int value) {
    // Written byte by byte, so the files are little-endian on any host.
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return std::fwrite(bytes, 1, 4, f) == 4;
}

}  // namespace

LZparser::LZparser(const char* fileName) : fileName(fileName) {
    if (std::strlen(fileName) > MAX_NAME) lzFatal("Error: the file name is too long: %s\n", fileName);
    text = readText(fileName, &n);
    if (!text) lzFatal("Error: cannot read the text file %s\n", fileName);
    // n == 0 is rejected before text[n - 1] is read. "abca" fails; a one-byte text passes, since
    // memchr then scans nothing.
    if (n == 0 || std::memchr(text, text[n - 1], n - 1) != nullptr) {
        std::free(text);
        lzFatal("Error: the text of %s does not end with a unique terminator\n", fileName);
    }
    startFile = openParseFile(fileName, ".start");
    lenFile = openParseFile(fileName, ".len");
    charFile = openParseFile(fileName, ".char");

    phrases = 0;
    totalBits = 3;
    sigma = getSigma();
    // With one symbol, logSigma is 0 and the alphabet table is charged 8 + 3 = 11 bits.
    if (sigma == 1) {
        logSigma = 0;
        totalBits = 8 * sigma + 3;
    } else {
        // This is the bit count of the largest code: sigma 256 gives log(255) = 8, and sigma 5
        // gives log(4) = 3 and a 43-bit table.
        logSigma = log(sigma - 1);
        // The alphabet table pays off only when characters take fewer than 8 bits.
        if (logSigma != 8) totalBits = 8 * sigma + 3;
    }
    logN = log(n);
}

LZparser::~LZparser() {
    // A parser destroyed without parsing would otherwise leak its streams.
    closeQuietly();
    std::free(text);
}

unsigned int LZparser::getSigma() {
    bool seen[256] = {};
    for (unsigned int i = 0; i < n; i++) seen[text[i]] = true;
    unsigned int count = 0;
    for (bool s : seen) count += s;
    return count;
}

int LZparser::report(unsigned int source, unsigned int length, unsigned char trailing, unsigned int position) {
    if (!writeWord(startFile, source)) writeFailed(".start");
    if (!writeWord(lenFile, length)) writeFailed(".len");
    if (std::fwrite(&trailing, 1, 1, charFile) != 1) writeFailed(".char");
    phrases++;
    totalBits += add_bits(position, length);
    return 1;
}

void LZparser::close() {
    const char* failed = nullptr;
    const char* const suffixes[] = {".start", ".len", ".char"};
    FILE** const files[] = {&startFile, &lenFile, &charFile};
    for (int k = 0; k < 3; ++k) {
        // Every stream is closed even after a failure, and the first failing suffix is the one
        // reported. The null pointers make a second close or the destructor do nothing.
        if (*files[k] && std::fclose(*files[k]) != 0 && !failed) failed = suffixes[k];
        *files[k] = nullptr;
    }
    if (failed) writeFailed(failed);
}

void LZparser::closeQuietly() {
    for (FILE** f : {&startFile, &lenFile, &charFile}) {
        if (*f) std::fclose(*f);
        *f = nullptr;
    }
}

void LZparser::removeParseFiles() {
    closeQuietly();
    char name[2048];
    for (const char* s : {".start", ".len", ".char"}) {
        std::snprintf(name, sizeof name, "%s%s", fileName, s);
        std::remove(name);
    }
}

void LZparser::writeFailed(const char* suffix) {
    removeParseFiles();
    char name[2048];
    std::snprintf(name, sizeof name, "%s%s", fileName, suffix);
    lzFatal("Error: cannot write the parse file %s\n", name);
}

// Bit length: log(0) = 0, log(1) = 1, log(256) = 9.
unsigned int LZparser::log(unsigned int value) {
    unsigned int bits = 0;
    for (; value; value >>= 1) bits++;
    return bits;
}
