/*
 * Implements the test helpers: binary file I/O, the three-file encoding of a parse, the text
 * rebuild and seeded text generators. A parse is stored as name.start and name.len, which hold one
 * little-endian 4-byte word per phrase, and name.char, which holds one byte per phrase. readParse
 * and expectParseFiles decode and encode that layout through word and appendWord.
 */
#include "tests/lz/parse_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

static uint32_t word(const std::string& bytes, size_t k) {
    uint32_t v = 0;
    // Word k occupies bytes 4k to 4k+3, least significant first; the bytes 01 00 00 00 give 1.
    for (int b = 3; b >= 0; b--) v = v << 8 | static_cast<unsigned char>(bytes[4 * k + b]);
    return v;
}

static void appendWord(std::string& bytes, uint32_t v) {
    // Writes the lowest byte first, the inverse of word.
    for (int b = 0; b < 4; b++) bytes.push_back(static_cast<char>(v >> (8 * b)));
}

std::vector<Phrase> readParse(const std::string& name) {
    std::string starts = readFile(name + ".start"), lens = readFile(name + ".len"), chars = readFile(name + ".char");
    EXPECT_EQ(starts.size(), 4 * chars.size());
    EXPECT_EQ(lens.size(), 4 * chars.size());
    std::vector<Phrase> phrases;
    // Bounding by all three sizes keeps word from reading past a short file after the size checks
    // above have failed.
    for (size_t k = 0; k < chars.size() && 4 * k < starts.size() && 4 * k < lens.size(); k++)
        phrases.push_back({word(starts, k), word(lens, k), static_cast<unsigned char>(chars[k])});
    return phrases;
}

void expectParseFiles(const std::string& name, const std::vector<Phrase>& expected) {
    std::string starts, lens, chars;
    for (const Phrase& p : expected) {
        appendWord(starts, p.source);
        appendWord(lens, p.length);
        chars.push_back(static_cast<char>(p.trailing));
    }
    EXPECT_EQ(readFile(name + ".start"), starts);
    EXPECT_EQ(readFile(name + ".len"), lens);
    EXPECT_EQ(readFile(name + ".char"), chars);
}

std::string rebuild(const std::vector<Phrase>& phrases) {
    std::string text;
    for (const Phrase& p : phrases) {
        size_t start = text.size();
        if (p.length == 0) {
            ADD_FAILURE() << "empty phrase at " << start;
            return text;
        }
        if (p.length >= 2) {
            // The copied range source .. source + length - 2 must end before the phrase's own
            // start; at start 3, a phrase of length 4 needs source 0.
            if (p.source + (p.length - 1) > start) {
                ADD_FAILURE() << "source " << p.source << " of phrase at " << start << " is not before it";
                return text;
            }
            // Characters are copied one at a time from the text rebuilt so far.
            for (uint32_t k = 0; k + 1 < p.length; k++) text.push_back(text[p.source + k]);
        }
        text.push_back(static_cast<char>(p.trailing));
    }
    return text;
}

std::string randomText(size_t n, int alphabet, unsigned seed) {
    std::mt19937 rng(seed);
    std::string text(n, 'a');
    // Each character is one of the first alphabet letters from 'a'.
    for (char& c : text) c = static_cast<char>('a' + rng() % alphabet);
    return text;
}

std::string repetitiveText(size_t n, size_t block, unsigned seed) {
    std::mt19937 rng(seed);
    // The block uses four letters, while the mutations below draw from all 26.
    std::string base = randomText(block, 4, seed + 1);
    std::string text;
    while (text.size() < n) {
        std::string copy = base;
        // Three point mutations per copy, which may hit the same position twice or leave a letter
        // unchanged.
        for (int m = 0; m < 3; m++) copy[rng() % block] = static_cast<char>('a' + rng() % 26);
        text += copy;
    }
    // The last copy is cut so the text has exactly n characters.
    text.resize(n);
    return text;
}

std::vector<NamedText> largeTexts(size_t randomBytes, size_t repetitiveBytes, size_t block) {
    return {{"random", randomText(randomBytes, 4, 1) + "$"},
            {"repetitive", repetitiveText(repetitiveBytes, block, 2) + "$"}};
}
