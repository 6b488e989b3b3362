/*
 * Exercises two LZ-End parsers, LZend and LZEnd2. Each is built from a file name and then asked to
 * parse, after which the parse is read back from the files name.start, name.len and name.char.
 * parseWith runs one parser on a freshly written file with its console output captured. parseBoth
 * runs both on the same text and requires their three files to be byte-identical, so every parse
 * check covers both parsers. Expected parses come from hand-worked cases, from the brute-force
 * naiveEnd or from rebuilding the text, and further tests reach into the parsers' members and into
 * the free helpers getMax and countByte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "lz/LZend.h"
#include "lz/LZend.nuevo.h"
#include "lz/lzend_common.h"
#include "tests/lz/parse_files.h"
#include "tests/support/capture_output.h"

namespace {

// Parses `text` with parser P under `name`; returns the parse and the stdout
// of the parse.
template <class P>
std::vector<Phrase> parseWith(const std::string& name, const std::string& text, std::string* out = nullptr) {
    // The file is rewritten on every call, so tests that reuse a name see only the latest text.
    writeFile(name, text);
    std::unique_ptr<P> parser;
    // Construction output is captured and dropped; only the parse step's output can reach the
    // caller through out.
    capture_output([&] { parser = std::make_unique<P>(name.c_str()); });
    int count = 0;
    std::string printed = capture_output([&] { count = parser->parse(); }).out;
    if (out) *out = printed;
    std::vector<Phrase> phrases = readParse(name);
    // The count returned by parse must equal the number of phrases read back from the three files.
    EXPECT_EQ(count, static_cast<int>(phrases.size()));
    return phrases;
}

// Parses with both parsers and checks that their files are byte-identical.
std::vector<Phrase> parseBoth(const std::string& text) {
    // Only the LZend parse is returned; the LZEnd2 parse is checked only through the file
    // comparison below.
    std::vector<Phrase> phrases = parseWith<LZend>("end.txt", text);
    parseWith<LZEnd2>("end2.txt", text);
    for (const char* suffix : {".start", ".len", ".char"})
        EXPECT_EQ(readFile(std::string("end.txt") + suffix), readFile(std::string("end2.txt") + suffix)) << suffix;
    return phrases;
}

// The LZ-End rule by brute force: the longest text[e .. e+h-1] (h >= 1,
// e + h < n) that ends exactly at an earlier phrase end, ties going to the
// phrase end whose reversed prefix sorts first.
std::vector<Phrase> naiveEnd(const std::string& text) {
    const size_t n = text.size();
    auto reversedKey = [&](size_t prefix) {
        // Builds text[0 .. prefix-1] reversed, since the offset n - prefix skips the last n -
        // prefix characters; for example, text "abc$" with prefix 2 gives "ba".
        std::string key(text.rbegin() + (n - prefix), text.rend());
        // The text's last character closes each key, as '$' closes the reversed prefixes in the
        // row order checked in RowsMapToPrefixes.
        return key + text.back();
    };
    // The first phrase is always the single character text[0] with source 0, so the text must not
    // be empty.
    std::vector<Phrase> phrases = {{0, 1, static_cast<unsigned char>(text[0])}};
    std::set<size_t> ends = {1};  // prefix lengths that end at a phrase end
    for (size_t e = 1; e < n;) {
        size_t L = 0, source = 0;
        // Every h is tried and L keeps the last one that matched, so L is the longest match even
        // when some shorter length fails. e + h < n leaves at least one character for the trailing
        // byte, and e + 1 < n gives the final character a phrase of its own with L = 0.
        for (size_t h = 1; e + 1 < n && e + h < n; h++) {
            const std::string pattern = text.substr(e, h);
            std::string bestKey;
            bool found = false;
            for (size_t p : ends) {
                // A match needs the h characters just before prefix length p to equal the pattern,
                // so the copy ends exactly at that phrase end.
                if (p < h || text.compare(p - h, h, pattern) != 0) continue;
                std::string key = reversedKey(p);
                // Among sources of one length the smallest reversed-prefix key wins; among lengths
                // the longer one wins, because a later h overwrites L and source.
                if (!found || key < bestKey) {
                    found = true;
                    bestKey = key;
                    L = h;
                    source = p - h;
                }
            }
        }
        // The new phrase end is recorded as the prefix length e + L + 1 only while it lies before
        // the text's last character, so the final phrase never serves as a source.
        if (e + L + 2 <= n) ends.insert(e + L + 1);
        // With no match both L and source stay 0, giving {0, 1, text[e]}, as in the
        // single-character phrases of the known cases.
        phrases.push_back({static_cast<uint32_t>(source), static_cast<uint32_t>(L + 1),
                           static_cast<unsigned char>(text[e + L])});
        e += L + 1;
    }
    return phrases;
}

// Every copy must end where an earlier phrase ends.
void expectCopiesEndAtPhraseEnds(const std::vector<Phrase>& phrases) {
    // Holds the text index of the last character of each phrase seen so far, not prefix lengths as
    // in naiveEnd.
    std::set<uint64_t> ends;
    uint64_t start = 0;
    for (const Phrase& p : phrases) {
        if (p.length >= 2) {
            // A phrase of length L copies L - 1 characters from source, so its last copied index
            // is source + L - 2. For example, {0, 4, 'a'} in "abracadabra$" copies "abr", ending
            // at index 2, the end of the phrase "r".
            ASSERT_TRUE(ends.count(p.source + p.length - 2)) << "phrase at " << start;
        }
        start += p.length;
        ends.insert(start - 1);
    }
}

}  // namespace

TEST(LzEnd, KnownParsesAreWrittenExactlyByBothParsers) {
    struct Case {
        std::string text;
        std::vector<Phrase> phrases;
    };
    // "abracadabra$" splits as a|b|r|ac|ad|abra|$. "\x01\x02" has bytes sorting below '$', and "$"
    // alone is a single phrase.
    const Case cases[] = {
        {"abracadabra$", {{0, 1, 'a'}, {0, 1, 'b'}, {0, 1, 'r'}, {0, 2, 'c'}, {0, 2, 'd'}, {0, 4, 'a'}, {0, 1, '$'}}},
        {"alabaralalabarda$",
         {{0, 1, 'a'}, {0, 1, 'l'}, {0, 2, 'b'}, {0, 2, 'r'}, {0, 3, 'a'}, {1, 6, 'd'}, {0, 2, '$'}}},
        {std::string(10, 'a') + "$", {{0, 1, 'a'}, {0, 2, 'a'}, {0, 4, 'a'}, {0, 4, '$'}}},
        {"a$", {{0, 1, 'a'}, {0, 1, '$'}}},
        {"\x01\x02", {{0, 1, 1}, {0, 1, 2}}},
        {"$", {{0, 1, '$'}}},
    };
    for (const Case& c : cases) {
        parseBoth(c.text);
        expectParseFiles("end.txt", c.phrases);
        expectParseFiles("end2.txt", c.phrases);
    }
}

TEST(LzEnd, WritesTheReversedTextAndReportsItsWork) {
    writeFile("abra.txt", "abracadabra$");
    std::unique_ptr<LZend> parser;
    std::string built = capture_output([&] { parser = std::make_unique<LZend>("abra.txt"); }).out;
    EXPECT_EQ(built, "11\n");  // SA_R[0]: the suffix "$" of R
    // The reversed text is written next to the input under the suffix .rev.
    EXPECT_EQ(readFile("abra.txt.rev"), "arbadacarba$");
    std::string parsed = capture_output([&] { parser->parse(); }).out;
    // rfind at position 0 succeeds only when the output starts with this prefix.
    EXPECT_EQ(parsed.rfind("Total work done: ", 0), 0u) << parsed;
    EXPECT_EQ(parsed.back(), '\n');
    // sigma 6: 51 bits, then log(phrases) + 3 + log(len) + 2 log(log(len)) - 2 per phrase.
    int expected = 51, count = 0;
    // The lengths are those of the seven phrases of "abracadabra$" listed above, and count is the
    // 1-based phrase index.
    for (unsigned len : {1u, 1u, 1u, 2u, 2u, 4u, 1u}) {
        count++;
        expected += LZparser::log(count) + 3 + LZparser::log(len) + 2 * LZparser::log(LZparser::log(len)) - 2;
    }
    EXPECT_EQ(parser->totalBits, expected);
}

TEST(LzEnd, RowsMapToPrefixes) {
    const std::string text = "mississippi$";
    writeFile("rows.txt", text);
    std::unique_ptr<LZend> p;
    capture_output([&] { p = std::make_unique<LZend>("rows.txt"); });
    const unsigned n = text.size();
    // SA and SAI must be inverse maps over all n positions.
    for (unsigned a = 0; a < n; a++) EXPECT_EQ(p->SA(p->SAI(a)), a);
    for (unsigned r = 0; r < n; r++) {
        // Each row's suffixArray value is read as a prefix length of the text.
        unsigned prefix = p->suffixArray[r];
        // The BWT byte of a row is the character that follows its prefix, so
        // one backward step extends a pattern to the right.
        EXPECT_EQ(p->L(r), static_cast<unsigned char>(text[prefix]));
        if (r > 0) {
            std::string before(text.rbegin() + (n - p->suffixArray[r - 1]), text.rend());
            std::string here(text.rbegin() + (n - prefix), text.rend());
            EXPECT_LT(before + "$", here + "$");
        }
    }
}

TEST(LzEnd, MatchesTheBruteForceRuleOnSmallTexts) {
    for (unsigned seed = 0; seed < 12; seed++) {
        // Odd seeds give 300 random characters over 2 to 4 letters; even seeds give 400 characters
        // of mutated copies of a 23-character block.
        std::string text = (seed % 2 ? randomText(300, 2 + seed % 3, seed) : repetitiveText(400, 23, seed)) + "$";
        EXPECT_EQ(parseBoth(text), naiveEnd(text)) << "seed " << seed;
    }
    // Periodic texts: the row of a new phrase end lies in intervals of
    // thousands of rows, found through the permutation.
    std::string ab, abc;
    for (int k = 0; k < 1500; k++) ab += "ab";
    for (int k = 0; k < 1000; k++) abc += "abc";
    for (const std::string& text : {ab + "$", abc + "$", std::string(3000, 'a') + "$"})
        EXPECT_EQ(parseBoth(text), naiveEnd(text)) << text.substr(0, 6);
}

TEST(LzEnd, LargeTextsRebuildWithCopiesEndingAtPhraseEnds) {
    // One mebibyte of random text over four letters and two mebibytes of mutated 40000-byte
    // blocks, each ending with '$'.
    for (const NamedText& c : largeTexts(1 << 20, 2 << 20, 40000)) {
        std::vector<Phrase> phrases = parseBoth(c.text);
        // Rebuilding checks that each source lies wholly before its phrase; the next call checks
        // the LZ-End rule that copies end at phrase ends.
        EXPECT_EQ(rebuild(phrases), c.text) << c.what;
        expectCopiesEndAtPhraseEnds(phrases);
    }
}

TEST(LzEnd, OccCountsAtSamplingBoundaries) {
    const std::string text = randomText(140000, 3, 11) + "$";
    writeFile("occ.txt", text);
    std::unique_ptr<LZend> first;
    std::unique_ptr<LZEnd2> second;
    capture_output([&] {
        first = std::make_unique<LZend>("occ.txt");
        second = std::make_unique<LZEnd2>("occ.txt");
    });
    const unsigned n = text.size();
    // Positions cluster just below, at and just above 512, 768, 65536 and 131072, plus 0 and n,
    // where i = n counts over the whole BWT.
    for (unsigned i : {0u, 1u, 511u, 512u, 513u, 767u, 768u, 769u, 65535u, 65536u, 65537u, 131072u, 131073u, n}) {
        // 'z' never occurs in the text, so its count must stay 0.
        for (unsigned char c : {'a', 'b', 'c', '$', 'z'}) {
            // Both parsers are checked against the first parser's BWT, so they must build the same
            // one.
            unsigned expected = std::count(first->bwt, first->bwt + i, c);
            EXPECT_EQ(first->Occ(c, i), expected) << i;
            EXPECT_EQ(second->Occ(c, i), expected) << i;
        }
    }
}

TEST(LzEnd2, ShortTextHasOneZeroRowPerTable) {
    writeFile("short.txt", "banana$");
    std::unique_ptr<LZEnd2> p;
    capture_output([&] { p = std::make_unique<LZEnd2>("short.txt"); });
    // For a 7-byte text the first 256 entries of both count tables hold only zeros.
    EXPECT_TRUE(std::all_of(p->superCounts, p->superCounts + 256, [](unsigned v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(p->blockCounts, p->blockCounts + 256, [](unsigned short v) { return v == 0; }));
    for (unsigned i = 0; i <= 7; i++) EXPECT_EQ(p->Occ('a', i), std::count(p->bwt, p->bwt + i, 'a'));
}

TEST(LzEnd2, TracesConstructionAndTimesItsSteps) {
    writeFile("trace.txt", "abracadabra$");
    std::unique_ptr<LZEnd2> p;
    std::string built = capture_output([&] { p = std::make_unique<LZEnd2>("trace.txt"); }).out;
    EXPECT_EQ(built,
              " call to create reverseText (from LZEnd2::LZEnd2)\n**********************\n"
              " to create SA (LZEnd2::call to getSA(--* text_len: 12 ** -)\n**********************\n"
              "sa\n**********************\n"
              "  LZEnd2::call to getC(---)  \n*********************\n"
              "  LZEnd2::call to getL(---)  \n*********************\n"
              "  LZEnd2::call to getL(---) ends  \n*********************\n"
              "  LZEnd2::call to static_permutation_mrrr(---)  \n*********************\n"
              "  LZEnd2::call to precomputeOcc(---)  \n*********************\n"
              "  LZEnd2::call to new RMQ(---)  \n*********************\n");
    std::string parsed = capture_output([&] { p->parse(); }).out;
    const char* pattern =
        "RMQ : [0-9.e-]+\nTree: [0-9.e-]+\nBWS : [0-9.e-]+\nPi  : [0-9.e-]+\nTotal work done: [0-9]+\n";
    EXPECT_TRUE(testing::internal::RE::FullMatch(parsed, pattern)) << parsed;
}

TEST(LzEnd, GetMax) {
    const unsigned int values[] = {3, 9, 2, 9, 5};
    // Indices are returned, not values: 9 occurs at 1 and 3, and the leftmost one is returned.
    EXPECT_EQ(getMax(values, 0, 4), 1u);
    EXPECT_EQ(getMax(values, 2, 2), 2u);
    EXPECT_EQ(getMax(values, 2, 4), 3u);
    // A range whose start lies after its end gives all ones.
    EXPECT_EQ(getMax(values, 3, 2), 0xFFFFFFFFu);
}

// Ranges of every length up to past one flush of the byte counters, at every
// alignment, against a plain count.
TEST(LzEnd, CountByteMatchesACount) {
    const std::string bwt = randomText(9000, 3, 5);
    const auto* bytes = reinterpret_cast<const unsigned char*>(bwt.data());
    for (unsigned from = 0; from < 40; from++) {
        // Every range length from 0 to 99 is tried, then every 97th length, from each of 40 start
        // offsets.
        for (unsigned to = from; to < bwt.size(); to += to - from < 100 ? 1 : 97) {
            for (unsigned char c : {'a', 'b', 'z'}) {
                const unsigned expected = std::count(bytes + from, bytes + to, c);
                ASSERT_EQ(lzend::countByte(bytes, from, to, c), expected) << from << " " << to;
            }
        }
    }
}
