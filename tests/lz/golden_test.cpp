// The parsers' observable output compared with a recorded reference: for
// each text and parser, the size and an FNV-1a hash of every file the parse
// writes (.start, .len, .char and, for LZ-End, .rev), of what it prints on
// stdout (LZEnd2's step times left out), the phrase count and totalBits.
//
// The texts are small fixed strings and larger ones rebuilt here from a seed
// (English-like text generated from an English document, versions of it,
// random letters and binary data), so the reference stays a few lines per
// text.  LZ_GOLDEN_RECORD=1 rewrites the reference from the current parsers
// instead of comparing: only for a deliberate change of the output.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lz/LZ77_2.h"
#include "lz/LZend.h"
#include "lz/LZend.nuevo.h"
#include "tests/lz/parse_files.h"
#include "tests/support/capture_output.h"

namespace {

const std::string GOLDEN_DIR = LZ_GOLDEN_DIR;

uint64_t fnv1a(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

std::string fingerprint(const std::string& bytes) {
    std::ostringstream out;
    out << bytes.size() << ":" << std::hex << fnv1a(bytes);
    return out.str();
}

// LZEnd2's step times differ from run to run: only their lines are kept.
std::string withoutTimes(const std::string& printed) {
    std::istringstream in(printed);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        for (const char* timed : {"RMQ : ", "Tree: ", "BWS : ", "Pi  : "})
            if (line.rfind(timed, 0) == 0) line = timed;
        kept += line + "\n";
    }
    return kept;
}

// One line of the reference: what `kind` writes and prints for the text.
std::string observe(const std::string& kind, const std::string& name, const std::string& text) {
    const std::string file = kind + ".txt";
    writeFile(file, text);
    std::unique_ptr<LZparser> parser;
    int phrases = 0;
    std::string printed = capture_output([&] {
                              if (kind == "LZ77_2") parser = std::make_unique<LZ77_2>(file.c_str());
                              else if (kind == "LZend") parser = std::make_unique<LZend>(file.c_str());
                              else parser = std::make_unique<LZEnd2>(file.c_str());
                          }).out;
    printed += capture_output([&] { phrases = parser->parse(); }).out;
    std::ostringstream line;
    line << name << " " << kind << " " << phrases << " " << parser->totalBits;
    for (const char* suffix : {".start", ".len", ".char"}) line << " " << fingerprint(readFile(file + suffix));
    line << " rev=" << (kind == "LZ77_2" ? "-" : fingerprint(readFile(file + ".rev")));
    line << " out=" << fingerprint(withoutTimes(printed));
    return line.str();
}

// English-like text: an order-2 Markov chain over the words (each with the
// blanks after it) of an English document.
std::string englishLike(const std::string& seed, size_t bytes, unsigned rngSeed) {
    std::vector<std::string> words;
    for (size_t at = 0; at < seed.size();) {
        size_t end = seed.find_first_of(" \n\t", at);
        end = seed.find_first_not_of(" \n\t", end == std::string::npos ? seed.size() : end);
        if (end == std::string::npos) end = seed.size();
        words.push_back(seed.substr(at, end - at));
        at = end;
    }
    std::map<std::pair<std::string, std::string>, std::vector<size_t>> next;
    for (size_t k = 2; k < words.size(); k++) next[{words[k - 2], words[k - 1]}].push_back(k);
    std::mt19937 rng(rngSeed);
    std::string text;
    size_t k = 2 + rng() % (words.size() - 2);
    while (text.size() < bytes) {
        text += words[k];
        auto it = next.find({words[k - 1], words[k]});
        if (it == next.end() || rng() % 50 == 0) k = 2 + rng() % (words.size() - 2);
        else k = it->second[rng() % it->second.size()];
    }
    text.resize(bytes);
    return text;
}

// Successive versions of a document, each from the previous by a few line edits.
std::string versions(const std::string& seed, size_t bytes, unsigned rngSeed) {
    std::vector<std::string> lines;
    std::istringstream in(seed);
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    std::mt19937 rng(rngSeed);
    std::string text;
    while (text.size() < bytes) {
        for (const std::string& line : lines) text += line;
        for (int edit = 0; edit < 6; edit++) {
            size_t at = rng() % lines.size();
            switch (rng() % 3) {
                case 0: lines.erase(lines.begin() + at); break;
                case 1: lines.insert(lines.begin() + at, lines[rng() % lines.size()]); break;
                default:
                    if (lines[at].size() > 1) lines[at][rng() % (lines[at].size() - 1)] = 'a' + rng() % 26;
            }
        }
    }
    text.resize(bytes);
    return text;
}

// Binary data without the byte 0, which ends the text.
std::string randomBytes(size_t bytes, unsigned rngSeed) {
    std::mt19937 rng(rngSeed);
    std::string text(bytes, '\1');
    for (char& c : text) c = static_cast<char>(1 + rng() % 255);
    return text + '\0';
}

// 32-bit little-endian integers of a slowly growing sequence, as in an index
// file: long runs of equal high bytes.  Zero bytes become 1.
std::string integerArray(size_t count, unsigned rngSeed) {
    std::mt19937 rng(rngSeed);
    std::string text;
    uint32_t value = 0;
    for (size_t k = 0; k < count; k++) {
        value += 1 + rng() % (k % 1000 < 500 ? 8 : 3000);
        for (int b = 0; b < 4; b++) {
            unsigned char byte = (value >> (8 * b)) & 0xFF;
            text.push_back(static_cast<char>(byte ? byte : 1));
        }
    }
    return text + '\0';
}

struct GoldenText {
    std::string name;
    std::string text;
};

std::vector<GoldenText> goldenTexts() {
    const std::string english = readFile(GOLDEN_DIR + "/english_seed.txt");
    std::vector<GoldenText> texts = {
        {"two_bytes", "a$"},
        {"abracadabra", "abracadabra$"},
        {"alabaralalabarda", "alabaralalabarda$"},
        {"twenty_a", std::string(20, 'a') + "$"},
        {"abab", "abababababab$"},
        {"periodic_abc", [] { std::string s; for (int k = 0; k < 3000; k++) s += "abc"; return s + "$"; }()},
        {"run_of_a", std::string(5000, 'a') + "$"},
        {"english_seed", english + '\0'},
        {"english_like", englishLike(english, 1500000, 7) + '\0'},
        {"english_versions", versions(english, 1500000, 8) + '\0'},
        {"dna_like", randomText(600000, 4, 9) + "$"},
        {"repetitive", repetitiveText(1000000, 30000, 10) + "$"},
        {"binary_random", randomBytes(200000, 11)},
        {"binary_integers", integerArray(150000, 12)},
    };
    // Small random texts of every size around the support structures' blocks.
    for (unsigned k = 0; k < 24; k++)
        texts.push_back({"small_" + std::to_string(k), randomText(1 + k * 23, 2 + k % 5, 100 + k) + "$"});
    return texts;
}

TEST(LzGolden, ParsesAndPrintedStatisticsMatchTheReference) {
    const std::string referenceFile = GOLDEN_DIR + "/parses.txt";
    std::vector<std::string> observed;
    for (const GoldenText& t : goldenTexts())
        for (const char* kind : {"LZ77_2", "LZend", "LZEnd2"}) observed.push_back(observe(kind, t.name, t.text));

    const char* record = std::getenv("LZ_GOLDEN_RECORD");
    if (record && std::string(record) == "1") {
        std::ofstream out(referenceFile);
        for (const std::string& line : observed) out << line << "\n";
        GTEST_SKIP() << "reference rewritten: " << referenceFile;
    }
    std::ifstream in(referenceFile);
    ASSERT_TRUE(in) << referenceFile;
    std::map<std::string, std::string> expected;
    for (std::string line; std::getline(in, line);) expected[line.substr(0, line.find(' ', line.find(' ') + 1))] = line;
    EXPECT_EQ(expected.size(), observed.size()) << "texts or parsers differ from the reference";
    for (const std::string& line : observed) {
        std::string key = line.substr(0, line.find(' ', line.find(' ') + 1));
        EXPECT_EQ(line, expected[key]) << key;
    }
}

}  // namespace
