// The three extractors, each with the parser whose files it reads and the
// form of its results, for tests typed over all of them.
#ifndef TESTS_EXTRACTORS_EXTRACTOR_KINDS_H
#define TESTS_EXTRACTORS_EXTRACTOR_KINDS_H

#include <cstdlib>
#include <memory>
#include <string>

#include "lz/LZ77_2.h"
#include "lz/LZend.h"
#include "lz/LZend.nuevo.h"
#include "lz/extractor77.h"
#include "lz/extractorend.h"
#include "lz/extractorend2.h"
#include "tests/lz/parse_files.h"
#include "tests/support/capture_output.h"

struct Kind77 {
    using Parser = LZ77_2;
    using Type = Extractor77;
    static constexpr const char* tag = "lz77";
    static constexpr bool zeroTerminated = false;
    static void release(unsigned char* result) { delete[] result; }
};

struct KindEnd {
    using Parser = LZend;
    using Type = ExtractorEnd;
    static constexpr const char* tag = "lzend";
    static constexpr bool zeroTerminated = false;
    static void release(unsigned char* result) { delete[] result; }
};

struct KindEnd2 {
    using Parser = LZEnd2;
    using Type = ExtractorEnd2;
    static constexpr const char* tag = "lzend2";
    static constexpr bool zeroTerminated = true;
    static void release(unsigned char* result) { std::free(result); }
};

// Writes `text` to `name` and parses it with K's parser, silently.
template <class K>
void parseText(const std::string& name, const std::string& text) {
    writeFile(name, text);
    capture_output([&] {
        typename K::Parser parser(name.c_str());
        parser.parse();
    });
}

// K's extractor over the parse of `name`, built silently.
template <class K>
std::unique_ptr<typename K::Type> openExtractor(const std::string& name, unsigned int sampling) {
    std::unique_ptr<typename K::Type> extractor;
    capture_output([&] { extractor = std::make_unique<typename K::Type>(name.c_str(), sampling); });
    return extractor;
}

// extract(a, b) for a range holding T[a .. min(b, n - 1)], a < n, as a
// string of the b - a + 1 characters (after clipping) it returns; released
// as K's results are.
template <class K>
std::string extracted(typename K::Type& extractor, unsigned int a, unsigned int b) {
    unsigned char* result = extractor.extract(a, b);
    if (b >= extractor.textLength) b = extractor.textLength - 1;
    std::string text(reinterpret_cast<char*>(result), b - a + 1);
    K::release(result);
    return text;
}

#endif
