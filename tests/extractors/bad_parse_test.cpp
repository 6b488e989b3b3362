// Parse files that cannot be decoded are refused at construction with a
// ParseError naming the file, for every extractor.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/extractors/extractor_kinds.h"

namespace {

std::string words(const std::vector<uint32_t>& values) {
    std::string bytes;
    for (uint32_t v : values)
        for (int b = 0; b < 4; b++) bytes.push_back(static_cast<char>(v >> (8 * b)));
    return bytes;
}

// Writes the three files of a hand-made parse under `name`; no text file.
void writeParse(const std::string& name, const std::vector<Phrase>& phrases) {
    std::vector<uint32_t> sources, lengths;
    std::string chars;
    for (const Phrase& p : phrases) {
        sources.push_back(p.source);
        lengths.push_back(p.length);
        chars.push_back(static_cast<char>(p.trailing));
    }
    std::remove(name.c_str());
    writeFile(name + ".start", words(sources));
    writeFile(name + ".len", words(lengths));
    writeFile(name + ".char", chars);
}

// The message of the ParseError that constructing K's extractor over `name`
// throws, or a note that it threw none.
template <class K>
std::string refusal(const std::string& name) {
    std::string message = "(accepted)";
    // Caught inside: the capture must end before the test goes on.
    capture_output([&] {
        try {
            typename K::Type extractor(name.c_str(), 4);
        } catch (const ParseError& e) {
            message = e.what();
        }
    });
    return message;
}

// "aab$" as the LZ parsers could write it: valid for both rules.
const std::vector<Phrase> kValid = {{0, 1, 'a'}, {0, 2, 'b'}, {0, 1, '$'}};

struct Damage {
    const char* what;
    std::function<void(const std::string& name)> apply;
    const char* file;      // suffix of the file the message must name first
    const char* fragment;  // and part of its text
};

std::vector<Damage> damages() {
    return {
        {"no char file", [](const std::string& n) { std::remove((n + ".char").c_str()); }, ".char", "cannot open"},
        {"no len file", [](const std::string& n) { std::remove((n + ".len").c_str()); }, ".len", "cannot open"},
        {"no start file", [](const std::string& n) { std::remove((n + ".start").c_str()); }, ".start", "cannot open"},
        {"cut len record", [](const std::string& n) { writeFile(n + ".len", words({1, 2, 1}).substr(0, 10)); },
         ".len", "not a whole number of 4-byte records"},
        {"one start too few", [](const std::string& n) { writeFile(n + ".start", words({0, 0})); }, ".start",
         "holds 2 records but"},
        {"one char too many", [](const std::string& n) { writeFile(n + ".char", "ab$$"); }, ".len",
         "holds 3 records but"},
        {"zero length", [](const std::string& n) { writeFile(n + ".len", words({1, 0, 1})); }, ".len",
         "phrase 1 has length 0"},
        {"lengths past 32 bits", [](const std::string& n) { writeFile(n + ".len", words({1, 0xFFFFFFFFu, 1})); },
         ".len", "add up to more than 4294967295"},
        {"text of another size", [](const std::string& n) { writeFile(n, "aab!$"); }, ".len",
         "add up to 4 characters but"},
        {"first phrase copies", [](const std::string& n) { writeFile(n + ".len", words({2, 1, 1})); }, ".start",
         "phrase 0"},
    };
}

template <class K>
void expectDamageRefused() {
    for (const Damage& d : damages()) {
        const std::string name = std::string(K::tag) + "_damaged.txt";
        writeParse(name, kValid);
        ASSERT_EQ(refusal<K>(name), "(accepted)") << "the undamaged parse";
        d.apply(name);
        const std::string message = refusal<K>(name);
        EXPECT_EQ(message.rfind(name + d.file + ": ", 0), 0u) << d.what << ": " << message;
        EXPECT_NE(message.find(d.fragment), std::string::npos) << d.what << ": " << message;
    }
    std::remove((std::string(K::tag) + "_damaged.txt").c_str());
}

TEST(BadParse, DamagedFilesAreRefusedNamingTheFile) {
    expectDamageRefused<Kind77>();
    expectDamageRefused<KindEnd>();
    expectDamageRefused<KindEnd2>();
}

TEST(BadParse, Lz77SourceAtOrPastItsStartIsRefused) {
    // Phrase 1 starts at 1: a source of 1 would copy the phrase from itself.
    writeParse("lz77_self.txt", {{0, 1, 'a'}, {1, 2, 'b'}, {0, 1, '$'}});
    const std::string message = refusal<Kind77>("lz77_self.txt");
    EXPECT_EQ(message.rfind("lz77_self.txt.start: phrase 1 starts at 1 but copies from 1", 0), 0u) << message;
    writeParse("lz77_later.txt", {{0, 1, 'a'}, {0, 1, 'b'}, {7, 2, '$'}});
    EXPECT_NE(refusal<Kind77>("lz77_later.txt").find("phrase 2 starts at 2 but copies from 7"), std::string::npos);
}

TEST(BadParse, Lz77SourceOverlappingItsPhraseDecodes) {
    // a, then four characters copied from position 0 while they are written.
    writeParse("lz77_overlap.txt", {{0, 1, 'a'}, {0, 5, 'b'}, {0, 1, '$'}});
    auto extractor = openExtractor<Kind77>("lz77_overlap.txt", 2);
    EXPECT_EQ(extractor->extractAll(), "aaaaab$");
    EXPECT_EQ(extracted<Kind77>(*extractor, 2, 5), "aaab");
}

TEST(BadParse, Lz77LongSelfReferenceDecodesInFewLookups) {
    // "ab", then a copy from position 0 that runs for two billion characters:
    // T[p] for p in the run is T[p mod 2].  Stepping back one period per
    // lookup took a billion lookups for the last characters (a 36-byte parse
    // found by fuzzing kept the extractor busy for minutes).
    const uint32_t run = 2000000000u;
    writeParse("lz77_long_run.txt", {{0, 1, 'a'}, {0, 1, 'b'}, {0, run + 1, 'c'}, {0, 1, '$'}});
    auto extractor = openExtractor<Kind77>("lz77_long_run.txt", 4);
    const unsigned int n = extractor->textLength;
    ASSERT_EQ(n, run + 4);
    extractor->steps = 0;
    EXPECT_EQ(extracted<Kind77>(*extractor, n - 6, n - 1), "abab" + std::string("c$"));
    EXPECT_EQ(extracted<Kind77>(*extractor, 1000000001u, 1000000003u), "bab");
    EXPECT_LT(extractor->steps, 100);
}

template <class K>
void expectCopyEndRefused(const std::vector<Phrase>& phrases, const std::string& fragment) {
    const std::string name = std::string(K::tag) + "_copyend.txt";
    writeParse(name, phrases);
    const std::string message = refusal<K>(name);
    EXPECT_EQ(message.rfind(name + ".start: ", 0), 0u) << message;
    EXPECT_NE(message.find(fragment), std::string::npos) << message;
}

TEST(BadParse, LzEndCopyNotEndingAtAnEarlierPhraseEndIsRefused) {
    // a | ab | [1..1] + c: position 1 ends no phrase.
    const std::vector<Phrase> midPhrase = {{0, 1, 'a'}, {0, 2, 'b'}, {1, 2, 'c'}, {0, 1, '$'}};
    // a | [0..3] + b: an LZ77 self-reference, whose copy ends inside itself.
    const std::vector<Phrase> selfReference = {{0, 1, 'a'}, {0, 5, 'b'}, {0, 1, '$'}};
    for (const auto& phrases : {midPhrase, selfReference}) {
        const std::string fragment = phrases.size() == 4 ? "copy of phrase 2 ends at 1," : "copy of phrase 1 ends at 3,";
        expectCopyEndRefused<KindEnd>(phrases, fragment);
        expectCopyEndRefused<KindEnd2>(phrases, fragment);
    }
    // The same text with its copy ending at the end of phrase 0 is fine.
    writeParse("lzend_fine.txt", {{0, 1, 'a'}, {0, 2, 'b'}, {0, 2, 'c'}, {0, 1, '$'}});
    EXPECT_EQ(extracted<KindEnd>(*openExtractor<KindEnd>("lzend_fine.txt", 1), 0, 5), "aabac$");
}

TEST(BadParse, EmptyParseIsTheEmptyText) {
    writeParse("empty.txt", {});
    auto extractor = openExtractor<KindEnd2>("empty.txt", 4);
    EXPECT_EQ(extractor->textLength, 0u);
    EXPECT_EQ(extractor->extractAll(), "");
    EXPECT_EQ(extractor->getChar(0), -1);
    unsigned char* result = extractor->extract(0, 0);
    EXPECT_EQ(result[0], 0);
    std::free(result);
}

}  // namespace
