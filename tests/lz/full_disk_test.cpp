// The parsers on a full disk (every file limited in size, SIGXFSZ ignored,
// in a child process): the parse ends with status 1 and a message naming
// the file, and no parse file is left that could pass for a whole parse.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <random>
#include <string>

#include "lz/LZ77_2.h"
#include "lz/LZend.h"
#include "lz/LZend.nuevo.h"
#include "tests/lz/parse_files.h"

namespace {

// Bytes 1 .. 200 at random and a terminator found nowhere else: phrases of
// one or two characters, so the parse files outgrow the text.
std::string scatteredText(size_t n) {
    std::mt19937 rng(7);
    std::string text;
    for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>(1 + rng() % 200));
    return text + '\xFF';
}

template <class Parser>
void parseWith(const char* name) {
    Parser parser(name);
    parser.parse();
}

struct FullDisk {
    const char* name;
    std::function<void(const char*)> parse;
    size_t textLength;
    rlim_t limit;         // bytes per file
    const char* message;  // after "Error: cannot write the "
    bool revLeft;         // the reversed text was written whole before the failure
};

void PrintTo(const FullDisk& f, std::ostream* os) { *os << f.name; }

class ParseOnFullDiskDeathTest : public testing::TestWithParam<FullDisk> {};

TEST_P(ParseOnFullDiskDeathTest, EndsWithStatus1AndLeavesNoParse) {
    const FullDisk& f = GetParam();
    const std::string name = std::string("full_") + f.name + ".txt";
    writeFile(name, scatteredText(f.textLength));
    for (const char* s : {".start", ".len", ".char", ".rev"}) unlink((name + s).c_str());
    const auto parseOnFullDisk = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{f.limit, f.limit};
        setrlimit(RLIMIT_FSIZE, &limit);
        f.parse(name.c_str());
        std::exit(0);
    };
    EXPECT_EXIT(parseOnFullDisk(), testing::ExitedWithCode(1),
                std::string("Error: cannot write the ") + f.message + " " + name);
    for (const char* s : {".start", ".len", ".char"})
        EXPECT_NE(access((name + s).c_str(), F_OK), 0) << s << " left";
    EXPECT_EQ(access((name + ".rev").c_str(), F_OK) == 0, f.revLeft);
}

// Small texts fail when the buffered records are flushed at the close,
// larger ones while the records are written.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParseOnFullDiskDeathTest,
    testing::Values(
        FullDisk{"lz77_at_close", parseWith<LZ77_2>, 40, 100, "parse file", false},
        FullDisk{"lz77_while_writing", parseWith<LZ77_2>, 20000, 8192, "parse file", false},
        FullDisk{"lzend_reversed_text", parseWith<LZend>, 20000, 8192, "reversed text", false},
        FullDisk{"lzend_at_close", parseWith<LZend>, 40, 100, "parse file", true},
        FullDisk{"lzend_while_writing", parseWith<LZend>, 20000, 24000, "parse file", true},
        FullDisk{"lzend2_reversed_text", parseWith<LZEnd2>, 20000, 8192, "reversed text", false},
        FullDisk{"lzend2_while_writing", parseWith<LZEnd2>, 20000, 24000, "parse file", true}),
    [](const testing::TestParamInfo<FullDisk>& info) { return info.param.name; });

}  // namespace
