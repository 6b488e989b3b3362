/*
 * LZ-End extractor that stores, for each phrase, the phrase at whose end its copy ends.
 * CopiesByPhrase turns that into a source start with two selects, and each charextract builds a
 * fresh LZEndWalk over it.
 */
#include "lz/extractorend.h"

#include <algorithm>

#include "lz/lzend_walk.h"

ExtractorEnd::ExtractorEnd(const char* fileName, unsigned int sampling)
    : Extractor(fileName, sampling), sourcePhrase(nullptr) {
    std::vector<unsigned int> phrases = copyEndPhrases();
    sizeBits += uint64_t(len) * log(len - 1);
    // Zero-initialized, so entries past those copied from phrases read 0.
    sourcePhrase = new unsigned int[len + 1]();
    std::copy(phrases.begin(), phrases.end(), sourcePhrase);
    printSize();
}

ExtractorEnd::~ExtractorEnd() { delete[] sourcePhrase; }

unsigned char* ExtractorEnd::extract(unsigned int a, unsigned int b) {
    return extractToArray(a, b);
}

void ExtractorEnd::extractRange(unsigned char* buffer, unsigned int a, unsigned int b) {
    charextract(buffer, a, b, 0, b - a);
}

namespace {

// The copy of phrase k ends at the end of phrase sourcePhrase[k] and is as
// long as phrase k less its trailing character.
struct CopiesByPhrase {
    CachedDeltaCodes* dc;
    const unsigned int* sourcePhrase;

    unsigned int start(unsigned int k, unsigned int e, unsigned int end) const {
        if (end == LZEndWalk<CopiesByPhrase>::kEndUnknown) end = dc->select(k + 1);
        // select(j) is the end of phrase j - 1. Phrase k at 10 .. 14 (e = 9) copies 4 characters;
        // if its source phrase ends at 30, the copy starts at 30 - (14 - 9 - 2) = 27.
        return dc->select(sourcePhrase[k] + 1) - (end - e - 2);
    }
    unsigned int endPhrase(unsigned int k) const { return sourcePhrase[k]; }
};

}  // namespace

auto ExtractorEnd::walk() {
    return LZEndWalk<CopiesByPhrase>(*DC, chars, steps, CopiesByPhrase{DC, sourcePhrase});
}

void ExtractorEnd::charextract(unsigned char* buffer, unsigned int a, unsigned int b, unsigned int, unsigned int pos) {
    walk().charextract(buffer, a, b, pos);
}

void ExtractorEnd::charextract2(unsigned char* buffer, unsigned int a, unsigned int b, unsigned int,
                                unsigned int pos) {
    walk().charextract2(buffer, a, b, pos);
}
