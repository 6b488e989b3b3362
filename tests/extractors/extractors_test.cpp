/*
 * Runs each test over the three extractor kinds through a typed suite, comparing results with the
 * text that was parsed. The fixture's helper writes and parses a text under a name built from the
 * kind's tag and a label, then opens that kind's extractor on the files. The tests cover every
 * range of small texts, clipping, empty ranges, single characters, step counts, size accounting
 * and the bit packing of sources. Two further tests check LZend source phrases and the refusal of
 * sampling 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/extractors/extractor_kinds.h"

namespace {

template <class K>
class Extractors : public ::testing::Test {
protected:
    // Parses `text` under a name of its own for this kind and returns the
    // extractor over it.
    std::unique_ptr<typename K::Type> over(const std::string& label, const std::string& text,
                                           unsigned int sampling = Extractor::DEFAULT_SAMPLING) {
        // The kind's tag keeps the three kinds from overwriting one another's files for the same
        // label.
        const std::string name = std::string(K::tag) + "_" + label + ".txt";
        parseText<K>(name, text);
        return openExtractor<K>(name, sampling);
    }
};

using Kinds = ::testing::Types<Kind77, KindEnd, KindEnd2>;
TYPED_TEST_SUITE(Extractors, Kinds);

// One short text to parse, with the label used to name its files.
struct SmallText {
    const char* label;
    std::string text;
};

std::vector<SmallText> smallTexts() {
    // Every text ends with '$'; "two" is the shortest parse, one character before the end marker.
    return {{"abracadabra", "abracadabra$"},
            {"alabar", "alabaralalabarda$"},
            {"run", std::string(40, 'a') + "$"},
            {"two", "a$"},
            {"binary", randomText(200, 2, 7) + "$"},
            {"repeats", repetitiveText(250, 37, 8) + "$"}};
}

// Tries all n(n+1)/2 ranges: for "abracadabra$", n = 12 gives 78 ranges at each sampling.
TYPED_TEST(Extractors, EveryRangeOfSmallTextsAtSeveralSamplings) {
    for (const SmallText& t : smallTexts()) {
        for (unsigned int sampling : {1u, 5u}) {
            auto extractor = this->over(t.label, t.text, sampling);
            const unsigned int n = t.text.size();
            ASSERT_EQ(extractor->textLength, n);
            for (unsigned int a = 0; a < n; a++)
                for (unsigned int b = a; b < n; b++)
                    ASSERT_EQ(extracted<TypeParam>(*extractor, a, b), t.text.substr(a, b - a + 1))
                        << t.label << " sampling " << sampling << " [" << a << ", " << b << "]";
        }
    }
}

// b values of n, n + 7 and 0xFFFFFFFF all clip to n - 1. From a = 5 of the 17 characters, each
// result is the 12 characters "ralalabarda$".
TYPED_TEST(Extractors, ClipsTheEndOfTheRangeToTheText) {
    const std::string text = "alabaralalabarda$";
    auto extractor = this->over("clip", text);
    const unsigned int n = text.size();
    for (unsigned int a : {0u, 5u, n - 1})
        for (unsigned int b : {n, n + 7, 0xFFFFFFFFu})
            EXPECT_EQ(extracted<TypeParam>(*extractor, a, b), text.substr(a)) << a << ", " << b;
}

// A zero-terminated kind answers an empty range with a buffer whose first byte is 0, and the
// others answer with nullptr. In both cases extractInto reports 0 characters and writes nothing.
TYPED_TEST(Extractors, RangesWithoutCharactersGiveTheEmptyResult) {
    const std::string text = "abracadabra$";
    auto extractor = this->over("empty", text);
    const unsigned int n = text.size();
    // (a, b): a past b, a past b after clipping, a at or past the end.
    for (auto [a, b] : std::vector<std::pair<unsigned, unsigned>>{{5, 4}, {n, 0xFFFFFFFFu}, {n, n}, {n + 3, n + 9}}) {
        unsigned char* result = extractor->extract(a, b);
        if (TypeParam::zeroTerminated) {
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result[0], 0) << a << ", " << b;
        } else {
            EXPECT_EQ(result, nullptr) << a << ", " << b;
        }
        // release receives nullptr for the unterminated kinds; both delete[] and free accept it.
        TypeParam::release(result);
        // The sentinel shows that extractInto leaves the buffer unwritten when there is nothing to
        // copy.
        unsigned char untouched = '#';
        EXPECT_EQ(extractor->extractInto(&untouched, a, b), 0u);
        EXPECT_EQ(untouched, '#');
    }
}

TYPED_TEST(Extractors, ZeroByteEndsOnlyTheResultsThatPromiseIt) {
    auto extractor = this->over("zero", "abracadabra$");
    // Positions 7 to 10 of "abracadabra$" are "abra". Only KindEnd2 is read at result[4].
    unsigned char* result = extractor->extract(7, 10);
    if (TypeParam::zeroTerminated) {
        EXPECT_EQ(result[4], 0);
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(result), 4), "abra");
    TypeParam::release(result);
}

TYPED_TEST(Extractors, WholeTextCharactersAndSteps) {
    const std::string text = "alabaralalabarda$";
    auto extractor = this->over("whole", text);
    EXPECT_EQ(extractor->extractAll(), text);
    // The character is compared as unsigned char, because getChar returns -1 past the end.
    for (unsigned int p = 0; p < text.size(); p++) EXPECT_EQ(extractor->getChar(p), (unsigned char)text[p]);
    EXPECT_EQ(extractor->getChar(text.size()), -1);
    // get_len equals the byte count of the .char file, one trailing character per phrase.
    EXPECT_EQ(extractor->get_len(), readFile(std::string(TypeParam::tag) + "_whole.txt.char").size());

    // T[0] is the first phrase's trailing character: one rank_select.
    extractor->steps = 0;
    TypeParam::release(extractor->extract(0, 0));
    EXPECT_EQ(extractor->steps, 1);
}

// Total size in bits: the delta codes with their guide, 8 bits per trailing
// character, and the extractor's own part per phrase.
TYPED_TEST(Extractors, PrintsItsSizeInBitsAndBytes) {
    const std::string name = std::string(TypeParam::tag) + "_size.txt";
    parseText<TypeParam>(name, "alabaralalabarda$");
    std::unique_ptr<typename TypeParam::Type> extractor;
    // The size lines go to the captured error stream while the extractor is built.
    std::string err = capture_output([&] {
        extractor = std::make_unique<typename TypeParam::Type>(name.c_str(), 2);
    }).err;
    // n is the length of "alabaralalabarda$".
    const uint64_t z = readFile(name + ".char").size(), n = 17;
    // Each KindEnd phrase stores a phrase index of log(z - 1) bits. The other kinds store a text
    // position of log(n - 1) bits.
    const uint64_t own = std::is_same<TypeParam, KindEnd>::value ? z * Extractor::log(z - 1)
                                                                   : z * Extractor::log(n - 1);
    const uint64_t bits = 8 * (uint64_t(extractor->DC->size()) + extractor->DC->guideBytes() + z) + own;
    EXPECT_EQ(extractor->sizeBits, bits);
    // size() rounds the bits up to whole bytes: 100 bits would be 13 bytes.
    EXPECT_EQ(extractor->size(), (bits + 7) / 8);
    const std::string lines = "Total size in bits : " + std::to_string(bits) + "\nTotal size in bytes: " +
                              std::to_string((bits + 7) / 8) + "\n";
    EXPECT_NE(err.find(lines), std::string::npos) << err;
    EXPECT_EQ(err.substr(err.size() - lines.size()), lines) << "the size lines come last";
}

TYPED_TEST(Extractors, SourcesArePackedLeastSignificantBitFirst) {
    const std::string text = repetitiveText(3000, 101, 3) + "$";
    auto extractor = this->over("packed", text);
    const unsigned int width = extractor->sourcesbitsperValue;
    EXPECT_EQ(width, Extractor::log(text.size() - 1));
    // Word count is the ceiling of len * width / 32: 10 sources of 12 bits are 120 bits, or 4
    // words.
    EXPECT_EQ(uint64_t(extractor->sourcesbits_nints), (uint64_t(extractor->len) * width + 31) / 32);
    for (unsigned int k = 0; k < extractor->len; k++) {
        uint64_t value = 0;
        for (unsigned int i = 0; i < width; i++) {
            const uint64_t bit = uint64_t(k) * width + i;
            // Bit i of source k sits at bit k * width + i overall, taken from the low end of its
            // 32-bit word.
            value |= uint64_t(extractor->sourcesbits[bit / 32] >> (bit % 32) & 1) << i;
        }
        ASSERT_EQ(value, extractor->sources[k]) << k;
    }
}

// Thousands of random ranges of every length class on texts of megabytes,
// and the whole text at once, whose extraction nests deepest.
TYPED_TEST(Extractors, RandomRangesOfLargeTexts) {
    for (const NamedText& c : largeTexts(1 << 19, 2 << 20, 40000)) {
        auto extractor = this->over(c.what, c.text);
        const unsigned int n = c.text.size();
        std::mt19937 rng(11);
        for (int q = 0; q < 2000; q++) {
            // q mod 3 cycles the range length through three classes, up to 10, 1000 and 10000
            // characters.
            const unsigned int length = 1 + rng() % (q % 3 == 0 ? 10 : q % 3 == 1 ? 1000 : 10000);
            // b can run past n - 1. extracted clips it and substr stops at the end, so both sides
            // stay equal.
            const unsigned int a = rng() % n;
            const unsigned int b = a + length - 1;
            ASSERT_EQ(extracted<TypeParam>(*extractor, a, b), c.text.substr(a, length)) << c.what << " " << a;
        }
        EXPECT_EQ(extractor->extractAll(), c.text) << c.what;
    }
}

TEST(ExtractorEnd, AbraEndsWhereTheThirdPhraseEnds) {
    parseText<KindEnd>("abra_end.txt", "abracadabra$");
    auto end = openExtractor<KindEnd>("abra_end.txt", 1);
    auto end2 = openExtractor<KindEnd2>("abra_end.txt", 1);
    EXPECT_EQ(extracted<KindEnd>(*end, 7, 10), "abra");
    EXPECT_EQ(extracted<KindEnd2>(*end2, 7, 10), "abra");
    // The sixth phrase (copy of abr) copies up to the end of the third.
    EXPECT_EQ(end->sourcePhrase[5], 2u);
    EXPECT_EQ(end->sourcePhrase[0], 0u);
}

TEST(Extractor, ZeroSamplingIsRefused) {
    parseText<Kind77>("sampling0.txt", "abracadabra$");
    bool refused = false;
    capture_output([&] {
        try {
            // The temporary extractor is built with sampling 0, and its constructor must throw
            // invalid_argument.
            Extractor77("sampling0.txt", 0);
        } catch (const std::invalid_argument&) {
            refused = true;
        }
    });
    EXPECT_TRUE(refused);
}

}  // namespace
