/*
 * The constructor loads the parse, copies and packs it, and builds the CachedDeltaCodes over the
 * lengths. Every query goes through extractInto, which clips the range and hands it to the derived
 * extractRange in pieces. The two rule checks let a derived constructor validate its kind of
 * parse.
 */
#include "support/extractor/extractor.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "support/extractor/parse_files.h"

namespace {

// The array is one element longer than values and value-initialised, so an empty parse still gets
// a pointer that delete[] can free.
template <typename T>
T* copyOf(const std::vector<T>& values) {
    T* array = new T[values.size() + 1]();  // never a zero-length array
    std::copy(values.begin(), values.end(), array);
    return array;
}

}  // namespace

Extractor::Extractor(const char* fileName, unsigned int sampling)
    : sizeBits(0), textLength(0), len(0), chars(nullptr), sources(nullptr), sourcesbits(nullptr),
      sourcesbitsperValue(0), sourcesbits_nints(0), lengths(nullptr), steps(0), DC(nullptr), fileName(fileName) {
    if (sampling == 0) throw std::invalid_argument("Extractor: the sampling of the phrase lengths must be at least 1");
    ParseRecords parse = readParseFiles(this->fileName);
    if (parse.chars.size() > 0x7FFFFFFFu) throw ParseError(this->fileName + ".char: too many phrases");

    // Built in owners first, so that a failure part way leaves nothing behind.
    const unsigned int z = unsigned(parse.chars.size());
    const unsigned int n = parse.textLength;
    std::unique_ptr<unsigned char[]> charArray(copyOf(parse.chars));
    std::unique_ptr<unsigned int[]> sourceArray(copyOf(parse.sources));
    std::unique_ptr<unsigned int[]> lengthArray(copyOf(parse.lengths));
    // The width is enough for any position 0 .. n - 1. For example, n = 1000 gives log(999) = 10
    // bits, and n = 1 gives 0 bits because 0 is the only position.
    const unsigned int width = n == 0 ? 0 : log(n - 1);
    const uint64_t words = packed::wordsFor(z, width);
    std::unique_ptr<unsigned int[]> packedArray(new unsigned int[words + 1]());
    for (unsigned int k = 0; k < z; k++) packed::set(packedArray.get(), k, width, parse.sources[k]);
    std::unique_ptr<CachedDeltaCodes> deltaCodes(new CachedDeltaCodes(lengthArray.get(), z, sampling));

    // The members take ownership only after every allocation has succeeded, so an exception above
    // leaks nothing.
    textLength = n;
    len = z;
    chars = charArray.release();
    sources = sourceArray.release();
    sourcesbits = packedArray.release();
    sourcesbitsperValue = width;
    sourcesbits_nints = int(words);
    lengths = lengthArray.release();
    DC = deltaCodes.release();
    // Counts CachedDeltaCodes' size and its guide in bytes, plus one byte per trailing character,
    // then multiplies by 8. Derived classes add their own bits later.
    sizeBits = 8 * (uint64_t(DC->size()) + DC->guideBytes() + z);
}

Extractor::~Extractor() {
    delete DC;
    delete[] lengths;
    delete[] sourcesbits;
    delete[] sources;
    delete[] chars;
}

unsigned int Extractor::extractInto(unsigned char* buffer, unsigned int a, unsigned int b) {
    if (textLength == 0) return 0;
    // Clipping stops any b, even 0xFFFFFFFF, at the last character. An a past the end then gives a
    // > b and returns 0.
    b = std::min(b, textLength - 1);
    if (a > b) return 0;
    // Using 64 bits keeps from + kPiece from wrapping when b is near 2^32. For example, a = 0 and
    // b = 9999 give the pieces 0..4095, 4096..8191 and 8192..9999.
    for (uint64_t from = a; from <= b; from += kPiece) {
        const uint64_t to = std::min<uint64_t>(b, from + kPiece - 1);
        extractRange(buffer + (from - a), unsigned(from), unsigned(to));
    }
    return b - a + 1;
}

unsigned char* Extractor::extractToArray(unsigned int a, unsigned int b) {
    if (textLength == 0 || a > b || a >= textLength) return nullptr;
    if (b >= textLength) b = textLength - 1;
    unsigned char* result = new unsigned char[b - a + 1];
    extractInto(result, a, b);
    return result;
}

std::string Extractor::extractAll() {
    std::string text(textLength, '\0');
    // Passing textLength as b relies on extractInto clipping it to n - 1.
    extractInto(reinterpret_cast<unsigned char*>(&text[0]), 0, textLength);
    return text;
}

int Extractor::getChar(unsigned int position) {
    unsigned char c;
    return extractInto(&c, position, position) == 1 ? c : -1;
}

uint64_t Extractor::size() { return (sizeBits + 7) / 8; }

void Extractor::printSize() const {
    std::fprintf(stderr, "Total size in bits : %llu\n", static_cast<unsigned long long>(sizeBits));
    std::fprintf(stderr, "Total size in bytes: %llu\n", static_cast<unsigned long long>((sizeBits + 7) / 8));
}

void Extractor::requireSourcesBeforeStarts() const {
    uint64_t start = 0;
    // start is where phrase k begins in the text. Phrases of length 1 have no copy, so they are
    // not checked.
    for (unsigned int k = 0; k < len; start += lengths[k], k++) {
        if (lengths[k] >= 2 && sources[k] >= start)
            throw ParseError(fileName + ".start: phrase " + std::to_string(k) + " starts at " +
                             std::to_string(start) + " but copies from " + std::to_string(sources[k]) +
                             ", at or past its start");
    }
}

std::vector<unsigned int> Extractor::copyEndPhrases() const {
    std::vector<unsigned int> ends(len);  // ends[k]: last position of phrase k
    uint64_t end = 0;
    for (unsigned int k = 0; k < len; k++) ends[k] = unsigned((end += lengths[k]) - 1);

    std::vector<unsigned int> phraseOf(len, 0);
    for (unsigned int k = 0; k < len; k++) {
        if (lengths[k] < 2) continue;
        // A phrase of length L copies L - 1 characters, so its copy ends at sources[k] + L - 2.
        // Only the sorted ends of phrases before k are searched. Example: lengths 3, 1, 2 give the
        // ends 2, 3, 5.
        const uint64_t copyEnd = uint64_t(sources[k]) + lengths[k] - 2;
        auto found = std::lower_bound(ends.begin(), ends.begin() + k, copyEnd);
        if (found == ends.begin() + k || *found != copyEnd)
            throw ParseError(fileName + ".start: the copy of phrase " + std::to_string(k) + " ends at " +
                             std::to_string(copyEnd) + ", which is not the end of an earlier phrase");
        phraseOf[k] = unsigned(found - ends.begin());
    }
    return phraseOf;
}
