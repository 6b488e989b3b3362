/*
 * LZ-End extractor that reads each copy's start straight from the packed sources and returns
 * zero-terminated malloc() buffers.
 */
#include "lz/extractorend2.h"

#include <cstdlib>
#include <new>

#include "lz/lzend_walk.h"

ExtractorEnd2::ExtractorEnd2(const char* fileName, unsigned int sampling) : Extractor(fileName, sampling) {
    // The returned list is discarded; the call still throws ParseError for a copy that does not
    // end at a phrase end.
    copyEndPhrases();
    sizeBits += uint64_t(len) * log(textLength - 1);
    printSize();
}

ExtractorEnd2::~ExtractorEnd2() = default;

unsigned char* ExtractorEnd2::extract(unsigned int a, unsigned int b) {
    const bool empty = textLength == 0 || a > b || a >= textLength;
    // With n = 10, a = 7 and b = 20, b becomes 9, count is 3, and 4 bytes are allocated.
    if (!empty && b >= textLength) b = textLength - 1;
    const size_t count = empty ? 0 : size_t(b) - a + 1;
    // One byte more for the terminator, so an empty range still yields a one-byte empty string.
    unsigned char* result = static_cast<unsigned char*>(std::malloc(count + 1));
    // A failed allocation throws rather than returning null.
    if (result == nullptr) throw std::bad_alloc();
    if (!empty) extractInto(result, a, b);
    result[count] = 0;
    return result;
}

void ExtractorEnd2::extractRange(unsigned char* buffer, unsigned int a, unsigned int b) {
    charextract(buffer, a, b, 0, b - a);
}

namespace {

// Copies start at the packed source positions; the phrase at whose end one
// ends is not stored.
struct CopiesBySource {
    const unsigned int* sourcesbits;
    unsigned int width;

    unsigned int start(unsigned int k, unsigned int, unsigned int) const { return packed::get(sourcesbits, k, width); }
    // No end phrase is stored, so the walk must find the source phrase itself.
    unsigned int endPhrase(unsigned int) const { return LZEndWalk<CopiesBySource>::kUnknown; }
};

}  // namespace

auto ExtractorEnd2::walk() {
    return LZEndWalk<CopiesBySource>(*DC, chars, steps, CopiesBySource{sourcesbits, sourcesbitsperValue});
}

void ExtractorEnd2::charextract(unsigned char* buffer, unsigned int a, unsigned int b, unsigned int,
                                unsigned int pos) {
    walk().charextract(buffer, a, b, pos);
}

void ExtractorEnd2::charextract2(unsigned char* buffer, unsigned int a, unsigned int b, unsigned int,
                                 unsigned int pos) {
    walk().charextract2(buffer, a, b, pos);
}
