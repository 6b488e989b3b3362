/*
 * Tests the LZ77_2 parser by writing each text to a file, running parse with its output captured,
 * and reading the phrase files back. Parses are checked in four ways: against exact known parses,
 * against the printed phrase lines and bit total, against a brute-force version of the parsing
 * rule on small texts, and by rebuilding large texts. The suffix-interval search is also tested on
 * its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "lz/LZ77_2.h"
#include "tests/lz/parse_files.h"
#include "tests/support/capture_output.h"

namespace {

// Runs the parser on `text` stored as `name` and returns its parse.
std::vector<Phrase> parse77(const std::string& name, const std::string& text) {
    writeFile(name, text);
    LZ77_2 parser(name.c_str());
    int count = 0;
    // The count that parse returns must equal the number of records read back from the files.
    capture_output([&] { count = parser.parse(); });
    std::vector<Phrase> phrases = readParse(name);
    EXPECT_EQ(count, static_cast<int>(phrases.size()));
    return phrases;
}

// The LZ77 rule by brute force: at each position the longest match whose
// leftmost occurrence ends before the position, cut to 1, 2 or 2^k + 1
// characters including the trailing one, copied from that leftmost occurrence.
std::vector<Phrase> naive77(const std::string& text) {
    std::vector<Phrase> phrases;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t matched = 0, source = 0;
        // i grows while the leftmost occurrence of the next i characters ends at or before pos, so
        // a copy never overlaps the position being parsed. The loop stops at the first length that
        // fails.
        for (size_t i = 1; pos + i <= text.size(); i++) {
            size_t leftmost = text.find(text.substr(pos, i));
            if (leftmost >= pos || leftmost + i > pos) break;
            matched = i;
            source = leftmost;
        }
        // L counts the matched characters plus the trailing one. Above 2 it is cut down to the
        // largest value in 3, 5, 9, 17, … that does not exceed it. For example, matched = 7 gives
        // L = 8, then 3, then 5; 9 is too big, so L = 5 and only 4 characters are copied.
        uint32_t L = matched + 1;
        if (L > 2)
            for (L = 3; 2 * L - 1 <= matched + 1;) L = 2 * L - 1;
        // A one-character phrase copies nothing, so its source is recorded as 0.
        phrases.push_back({static_cast<uint32_t>(L == 1 ? 0 : source), L,
                           static_cast<unsigned char>(text[pos + L - 1])});
        pos += L;
    }
    return phrases;
}

// (L - 1) & (L - 2) is zero exactly when L - 1 is a power of two: L = 5 gives 4 & 3 = 0, while L =
// 6 gives 5 & 4 = 4.
bool allowedLength(uint32_t L) { return L == 1 || L == 2 || ((L - 1) & (L - 2)) == 0; }

}  // namespace

TEST(Lz77, KnownParsesAreWrittenExactly) {
    struct Case {
        std::string text;
        std::vector<Phrase> phrases;
    };
    // Trace for abababababab$: at position 2, "ab" occurs leftmost at 0 and ends at 2, but "aba"
    // would end at 3, so matched = 2, L = 3 and the phrase ends with 'a'.
    const Case cases[] = {
        {"abracadabra$", {{0, 1, 'a'}, {0, 1, 'b'}, {0, 1, 'r'}, {0, 2, 'c'}, {0, 2, 'd'}, {0, 5, '$'}}},
        {std::string(20, 'a') + "$", {{0, 1, 'a'}, {0, 2, 'a'}, {0, 3, 'a'}, {0, 5, 'a'}, {0, 9, 'a'}, {0, 1, '$'}}},
        {"abababababab$", {{0, 1, 'a'}, {0, 1, 'b'}, {0, 3, 'a'}, {1, 5, 'b'}, {0, 3, '$'}}},
        // a 7-character match becomes a phrase of length 5
        {"abcdefgXabcdefg$",
         {{0, 1, 'a'}, {0, 1, 'b'}, {0, 1, 'c'}, {0, 1, 'd'}, {0, 1, 'e'}, {0, 1, 'f'}, {0, 1, 'g'},
          {0, 1, 'X'}, {0, 5, 'e'}, {5, 3, '$'}}},
        {"a$", {{0, 1, 'a'}, {0, 1, '$'}}},
        {"$", {{0, 1, '$'}}},
    };
    for (const Case& c : cases) {
        writeFile("known.txt", c.text);
        LZ77_2 parser("known.txt");
        int count = 0;
        capture_output([&] { count = parser.parse(); });
        EXPECT_EQ(count, static_cast<int>(c.phrases.size())) << c.text;
        expectParseFiles("known.txt", c.phrases);
    }
}

TEST(Lz77, PrintsEachPhraseAndSumsItsBits) {
    writeFile("abra.txt", "abracadabra$");
    LZ77_2 parser("abra.txt");
    std::string out = capture_output([&] { parser.parse(); }).out;
    // Each line gives a phrase's length and the text position it reaches: lengths 1, 1, 1, 2, 2
    // and 5 add up to 1, 2, 3, 5, 7 and 12.
    EXPECT_EQ(out, "Flen:1 1\nFlen:1 2\nFlen:1 3\nFlen:2 5\nFlen:2 7\nFlen:5 12\n");
    // sigma 6: 8*6+3 bits, then logSigma (3) + log(start) + 5 per phrase.
    int expected = 51;
    // These are the positions where the six phrases begin, taken from the running totals above.
    for (unsigned start : {0u, 1u, 2u, 3u, 5u, 7u}) expected += 3 + LZparser::log(start) + 5;
    EXPECT_EQ(parser.totalBits, expected);
}

TEST(Lz77, IntervalNarrowing) {
    writeFile("narrow.txt", "abracadabra$");
    LZ77_2 parser("narrow.txt");
    // Sorted suffixes: $, a$, abra$, abracadabra$, acadabra$, adabra$, bra$, ...
    int lo = 1, hi = 0;
    parser.findInterval(lo, hi, 'a', 0);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 5);
    parser.findInterval(lo, hi, 'b', 1);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 3);
    parser.findInterval(lo, hi, 'x', 2);
    EXPECT_GT(lo, hi);
}

TEST(Lz77, MatchesTheBruteForceRuleOnSmallTexts) {
    for (unsigned seed = 0; seed < 12; seed++) {
        // Odd seeds give random text and even seeds give repetitive text. "$" is appended as the
        // unique terminator.
        std::string text = (seed % 2 ? randomText(400, 2 + seed % 4, seed) : repetitiveText(600, 37, seed)) + "$";
        EXPECT_EQ(parse77("small.txt", text), naive77(text)) << "seed " << seed;
    }
}

TEST(Lz77, LargeTextsRebuildExactly) {
    for (const NamedText& c : largeTexts(1 << 20, 3 << 20, 50000)) {
        std::vector<Phrase> phrases = parse77("large.txt", c.text);
        EXPECT_EQ(rebuild(phrases), c.text) << c.what;
        // Every phrase length must be 1, 2 or a power of two plus one.
        for (const Phrase& p : phrases) ASSERT_TRUE(allowedLength(p.length)) << c.what << " " << p.length;
    }
}
