/*
 * Tests the LZparser base class through CharParser, which turns each character into its own
 * phrase. Covers the bit-length function, the initial size and alphabet fields set by the
 * constructor, one record per report in the three parse files, and the little-endian byte order of
 * records. Death tests check that write or close failures and bad inputs end the process with
 * status 1 and a message naming the file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "lz/LZparser.h"
#include "tests/lz/parse_files.h"

namespace {

// A parser that reports the text as one-character phrases and pays one bit
// per phrase, so the base's bookkeeping can be observed alone.
class CharParser : public LZparser {
public:
    using LZparser::LZparser;
    // Reports each character as a length-1 phrase from source 0, then calls close, which must run
    // before the records can be checked in the files. Returns the base's phrase count.
    int parse() override {
        for (unsigned i = 0; i < n; i++) report(0, 1, text[i], i);
        close();
        return phrases;
    }
    // One bit per phrase, so totalBits rises by exactly the number of reports.
    unsigned int add_bits(unsigned int, unsigned int) override { return 1; }
};

}  // namespace

// log gives the number of bits in the value: 255 needs 8 and 256 needs 9.
TEST(LzParserBase, LogIsTheBitLength) {
    EXPECT_EQ(LZparser::log(0), 0u);
    EXPECT_EQ(LZparser::log(1), 1u);
    EXPECT_EQ(LZparser::log(255), 8u);
    EXPECT_EQ(LZparser::log(256), 9u);
    EXPECT_EQ(LZparser::log(1u << 31), 32u);
}

TEST(LzParserBase, InitialSizeDependsOnTheAlphabet) {
    struct Case {
        std::string text;
        unsigned sigma;
        int logSigma;
        int totalBits;
    };
    std::string all256, first129, first128;
    // (255 + 1) % 256 puts byte 0 last, where it is the unique terminator. first128 and first129
    // end with bytes 127 and 128, which also appear only once.
    for (int c = 0; c < 256; c++) all256.push_back(static_cast<char>((c + 1) % 256));  // ends with byte 0
    for (int c = 0; c < 129; c++) first129.push_back(static_cast<char>(c));
    for (int c = 0; c < 128; c++) first128.push_back(static_cast<char>(c));
    // logSigma equals log(sigma - 1): sigma 128 gives log(127) = 7, and sigma 129 gives log(128) =
    // 8. Up to 128 symbols the initial size is 8 * sigma + 3 bits, so sigma 3 gives 27. From 129
    // symbols on it is 3.
    const Case cases[] = {
        {"$", 1, 0, 11},
        {"aaaaaaaaaa$", 2, 1, 19},
        {"ab$", 3, 2, 27},
        {first128, 128, 7, 8 * 128 + 3},
        {first129, 129, 8, 3},
        {all256, 256, 8, 3},
    };
    for (const Case& c : cases) {
        writeFile("alphabet.txt", c.text);
        CharParser parser("alphabet.txt");
        EXPECT_EQ(parser.n, c.text.size());
        EXPECT_EQ(parser.sigma, c.sigma);
        EXPECT_EQ(parser.getSigma(), c.sigma);
        EXPECT_EQ(parser.logSigma, c.logSigma);
        EXPECT_EQ(parser.totalBits, c.totalBits) << c.sigma;
        EXPECT_EQ(parser.logN, LZparser::log(c.text.size()));
    }
}

TEST(LzParserBase, ReportWritesOneRecordPerPhraseAndAddsItsBits) {
    // \xFF checks that a byte above 127 is recorded as the unsigned value 0xFF.
    writeFile("chars.txt", "xyz\xFF#");
    CharParser parser("chars.txt");
    int initial = parser.totalBits;
    EXPECT_EQ(parser.parse(), 5);
    EXPECT_EQ(parser.totalBits, initial + 5);
    expectParseFiles("chars.txt", {{0, 1, 'x'}, {0, 1, 'y'}, {0, 1, 'z'}, {0, 1, 0xFF}, {0, 1, '#'}});
}

TEST(LzParserBase, RecordsAreLittleEndian) {
    writeFile("words.txt", "ab$");
    CharParser parser("words.txt");
    // report is called directly, without parse, so exactly one record reaches each file.
    parser.report(0x01020304u, 0x0A0B0C0Du, 'q', 0);
    parser.close();
    EXPECT_EQ(readFile("words.txt.start"), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(readFile("words.txt.len"), std::string("\x0D\x0C\x0B\x0A", 4));
    EXPECT_EQ(readFile("words.txt.char"), "q");
}

// A full disk: the failed write or close ends the parse with status 1 and a
// message naming the file, and no parse file is left to pass for a whole one.
TEST(LzParserBaseDeathTest, AFailedWriteOrCloseEndsTheParseAndRemovesTheFiles) {
    writeFile("full.txt", "ab$");
    // /dev/full with no buffering makes the first write of the .len record fail inside report. In
    // the second case the .char file keeps its buffer, so the same failure only appears when close
    // flushes it.
    EXPECT_EXIT(
        {
            CharParser parser("full.txt");
            std::fclose(parser.lenFile);
            parser.lenFile = std::fopen("/dev/full", "wb");
            std::setvbuf(parser.lenFile, nullptr, _IONBF, 0);
            parser.report(0, 1, 'a', 0);
        },
        testing::ExitedWithCode(1), "Error: cannot write the parse file full.txt.len");
    // Buffered records that cannot be flushed fail at close.
    EXPECT_EXIT(
        {
            CharParser parser("full.txt");
            std::fclose(parser.charFile);
            parser.charFile = std::fopen("/dev/full", "wb");
            parser.parse();
        },
        testing::ExitedWithCode(1), "Error: cannot write the parse file full.txt.char");
    // Runs in the parent after both children have exited. It checks that they removed the files in
    // the working directory they share with it.
    for (const char* suffix : {".start", ".len", ".char"})
        EXPECT_NE(access((std::string("full.txt") + suffix).c_str(), F_OK), 0) << suffix;
}

TEST(LzParserBaseDeathTest, BadInputsStopBeforeParsing) {
    writeFile("no_terminator.txt", "abca");
    writeFile("empty.txt", "");
    writeFile("blocked.txt", "ab$");
    // A directory with the .len file's name makes opening that parse file fail.
    std::string mkdir = "mkdir -p blocked.txt.len";
    ASSERT_EQ(std::system(mkdir.c_str()), 0);
    // One character longer than MAX_NAME.
    std::string longName(LZparser::MAX_NAME + 1, 'x');
    struct Case {
        std::string name;
        const char* message;
    } cases[] = {
        {"missing.txt", "Error: cannot read the text file missing.txt"},
        {"no_terminator.txt", "Error: the text of no_terminator.txt does not end with a unique terminator"},
        {"empty.txt", "Error: the text of empty.txt does not end with a unique terminator"},
        {"blocked.txt", "Error: cannot open the parse file blocked.txt.len"},
        {longName, "Error: the file name is too long"},
    };
    // Constructing the parser alone triggers every check, before parse is ever called.
    for (const Case& c : cases)
        EXPECT_EXIT(CharParser{c.name.c_str()}, testing::ExitedWithCode(1), c.message) << c.name;
}
