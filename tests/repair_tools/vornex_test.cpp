// vornex on hand-made rule and sequence files: statistics, edge cases and
// every error it reports.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "programs.h"

namespace {

// Writes X.R (alphabet, rules, then `tail` extra bytes) and X.C.
void writeGrammar(const std::string& x, int32_t alph, const std::vector<int32_t>& rules,
                  const std::vector<int32_t>& seq, const std::string& tail = "") {
    // The .R file holds the alphabet size as one int32_t followed by the rules as int32_t pairs.
    // Pair k defines symbol alph + k, so with alphabet 5 the pairs (1, 2) and (5, 3) become rules
    // 5 and 6.
    std::vector<int32_t> r = {alph};
    r.insert(r.end(), rules.begin(), rules.end());
    writeValues(x + ".R", r);
    // writeValues truncates the file, so the tail is appended by rewriting the file with its own
    // bytes plus tail. A tail shorter than a pair leaves bytes that form no rule.
    writeBytes(x + ".R", readBytes(x + ".R") + tail);
    writeValues(x + ".C", seq);
}

const char kUsage[] =
    "Usage: %s <filename>\nDecompresses <filename> from its .C and .R extensions\n"
    "This is a version for integer sequences\n";

std::string usageFor(const std::string& program) {
    char text[4096];
    std::snprintf(text, sizeof text, kUsage, program.c_str());
    return text;
}

TEST(Vornex, PrintsEveryStatisticLine) {
    // Rules 5 -> (1, 2) and 6 -> (5, 3); the sequence 6 4 expands to 1 2 3 4.
    writeGrammar("stats", 5, {1, 2, 5, 3}, {6, 4});
    // The decoded output goes to the base name itself, with no extension, and the statistics go to
    // stderr.
    const ProgramRun run = runProgram("vornex", {"stats"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(readValues<int32_t>("stats"), (std::vector<int32_t>{1, 2, 3, 4}));
    // Ratio: 2 rules and 2 symbols, 4 symbols in all at blog(5 + 2 - 1) = 3 bits,
    // against 4 integers of 32 bits: 18 / 128.
    EXPECT_EQ(run.err,
              "\n @@@@ alpha read = 5, numOfRules = 2Vornex succeeded\n\n"
              "   Original ints: 4\n"
              "   Number of rules: 2\n"
              "   Compressed sequence length: 2\n"
              "   Maximum rule depth: 2\n"
              "   Compression ratio: 14.06%\n");
}

struct EdgeCase {
    const char* name;
    int32_t alph;
    std::vector<int32_t> rules;
    // Bytes appended to the .R file after the rules.
    std::string tail;
    std::vector<int32_t> seq;
    // The int32_t values expected in the decoded output file.
    std::vector<int32_t> expected;
    const char* line;  // a statistics line the run must print
};

class VornexEdge : public testing::TestWithParam<EdgeCase> {};

TEST_P(VornexEdge, ExpandsAsStated) {
    const EdgeCase& c = GetParam();
    const std::string x = std::string("edge_") + c.name;
    writeGrammar(x, c.alph, c.rules, c.seq, c.tail);
    const ProgramRun run = runProgram("vornex", {x});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readValues<int32_t>(x), c.expected);
    EXPECT_TRUE(fileExists(x));
    // Only the one named line is matched, as a substring of stderr, so each case checks a single
    // statistic.
    EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
}

// In two_terminals_depth_1, rule 10 -> (1, 2) turns 10 10 into 1 2 1 2. In negative_terminals the
// alphabet is 0, so only symbol 0 is a rule: -7 and -1 pass through and 0 becomes -3 -4. In
// left_deep_chain, rules 2 -> (0, 1), 3 -> (2, 1), 4 -> (3, 1), 5 -> (4, 1) and 6 -> (5, 0) nest
// five deep, and 6 expands to 0 1 1 1 1 0. Each case's name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, VornexEdge,
    testing::Values(
        EdgeCase{"no_rules", 10, {}, "", {3, 9, 0}, {3, 9, 0}, "   Number of rules: 0\n"},
        EdgeCase{"terminals_have_depth_0", 10, {}, "", {3}, {3}, "   Maximum rule depth: 0\n"},
        EdgeCase{"two_terminals_depth_1", 10, {1, 2}, "", {10, 10}, {1, 2, 1, 2},
                 "   Maximum rule depth: 1\n"},
        EdgeCase{"trailing_bytes_ignored", 10, {1, 2}, std::string("\7\7\7\7\7", 5), {10},
                 {1, 2}, "   Number of rules: 1\n"},
        EdgeCase{"empty_sequence", 10, {1, 2}, "", {}, {}, "   Original ints: 0\n"},
        EdgeCase{"empty_sequence_ratio", 10, {}, "", {}, {},
                 "   Compression ratio: none (no integers written)\n"},
        EdgeCase{"negative_terminals", 0, {-3, -4}, "", {-7, 0, -1}, {-7, -3, -4, -1},
                 "   Original ints: 4\n"},
        EdgeCase{"left_deep_chain", 2, {0, 1, 2, 1, 3, 1, 4, 1, 5, 0}, "", {6},
                 {0, 1, 1, 1, 1, 0}, "   Maximum rule depth: 5\n"}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

// Zero or two arguments both fail with status 1 and print the usage text, quoting the full tool
// path, on stderr; --help prints it to stdout and exits 0.
TEST(Vornex, UsageHelpAndLongNames) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
        const ProgramRun run = runProgram("vornex", args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, usageFor(toolPath("vornex")));
    }
    const ProgramRun help = runProgram("vornex", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usageFor(toolPath("vornex")));

    // 1021 bytes is the longest name accepted, since it gets as far as looking for its .R file;
    // 1022 bytes is refused.
    const std::string longest(1021, 'n'), tooLong(1022, 'n');
    const ProgramRun ok = runProgram("vornex", {longest});  // accepted, then not found
    EXPECT_EQ(ok.err, "Error: cannot stat file " + longest + ".R\n");
    const ProgramRun refused = runProgram("vornex", {tooLong});
    EXPECT_EQ(refused.status, 1);
    // rfind from position 0 can only match at 0, so this checks that stderr begins with the
    // message.
    EXPECT_EQ(refused.err.rfind("Error: file name " + tooLong + " is too long", 0), 0u) << refused.err;
}

struct ErrorCase {
    const char* name;
    void (*prepare)(const std::string& x);
    std::string message;  // with X for the base name
    unsigned long memoryLimit;
};

std::string withName(std::string text, const std::string& x) {
    // Each pass replaces the first X; x must contain no capital X, or the loop never ends.
    for (size_t p; (p = text.find('X')) != std::string::npos;) text.replace(p, 1, x);
    return text;
}

class VornexError : public testing::TestWithParam<ErrorCase> {};

TEST_P(VornexError, ReportsAndLeavesNoOutput) {
    const ErrorCase& c = GetParam();
#ifdef CILT_SANITIZED
    if (c.memoryLimit != 0)
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so an address-space limit stops it first";
#endif
    const std::string x = std::string("err_") + c.name;
    // Clears files or directories left by an earlier run of the same case; removing an absent path
    // simply fails and is ignored.
    for (const char* suffix : {"", ".R", ".C"}) {
        unlink((x + suffix).c_str());
        rmdir((x + suffix).c_str());
    }
    c.prepare(x);
    const ProgramRun run = runProgram("vornex", {x}, c.memoryLimit);
    EXPECT_EQ(run.status, 1);
    const std::string expected = withName(c.message, x);
    EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
    // Every report must end in a newline, including the two whose expected text omits it.
    EXPECT_EQ(run.err.substr(run.err.size() - 1), "\n");
    struct stat info;
    // lstat does not follow links, so the /dev/full symlinks of the write and close cases count as
    // leftovers unless the run removes them. Only the directory made by output_is_a_directory may
    // remain.
    if (lstat(x.c_str(), &info) == 0) {
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << "output left behind";
    }
}

// Alphabet 3 with rules 3 -> (0, 1) and 4 -> (3, 2); the sequence 4 4 1 expands to 0 1 2 0 1 2 1.
void sevenRules(const std::string& x) { writeGrammar(x, 3, {0, 1, 3, 2}, {4, 4, 1}); }

INSTANTIATE_TEST_SUITE_P(
    Rows, VornexError,
    testing::Values(
        ErrorCase{"no_rules_file", [](const std::string& x) { writeValues<int32_t>(x + ".C", {1}); },
                  "Error: cannot stat file X.R\n", 0},
        ErrorCase{"no_sequence_file", [](const std::string& x) { writeValues<int32_t>(x + ".R", {3}); },
                  "Error: cannot stat file X.C\n", 0},
        ErrorCase{"rules_file_short",
                  [](const std::string& x) {
                      // Two bytes cannot hold the int32_t alphabet size, so reading fails even
                      // though the file exists.
                      writeBytes(x + ".R", "ab");
                      writeValues<int32_t>(x + ".C", {1});
                  },
                  "Error: cannot read file X.R\n", 0},
        ErrorCase{"sequence_unreadable",
                  [](const std::string& x) {
                      writeValues<int32_t>(x + ".R", {3});
                      // A directory can be stat-ed but not read as a file.
                      mkdir((x + ".C").c_str(), 0755);
                  },
                  "Error: cannot read file X.C\n", 0},
        ErrorCase{"output_is_a_directory",
                  [](const std::string& x) {
                      sevenRules(x);
                      mkdir(x.c_str(), 0755);
                  },
                  "Error: cannot open file X for writing\n", 0},
        ErrorCase{"write_fails",
                  [](const std::string& x) {
                      // No rules and 200000 copies of terminal 7 give 800000 output bytes, and
                      // this case expects the failure while writing. sevenRules' 28 bytes are
                      // expected to fail only at close.
                      writeValues(x + ".R", std::vector<int32_t>{1 << 20});
                      writeValues(x + ".C", std::vector<int32_t>(200000, 7));
                      symlink("/dev/full", x.c_str());
                  },
                  "Error: cannot write file X\n", 0},
        ErrorCase{"close_fails",
                  [](const std::string& x) {
                      sevenRules(x);
                      symlink("/dev/full", x.c_str());
                  },
                  "Error: cannot close file X\n", 0},
        ErrorCase{"allocation_fails",
                  [](const std::string& x) {
                      writeValues<int32_t>(x + ".C", {1});
                      writeValues<int32_t>(x + ".R", {3});
                      // 400 << 20 is 419430400 bytes, which read as int32_t pairs is about 52
                      // million rules; under the 200 MiB address-space cap these cannot be
                      // allocated.
                      truncate((x + ".R").c_str(), 400l << 20);  // 50 million rules, sparse
                  },
                  "Error: malloc failed\n", 200ul << 20},
        ErrorCase{"symbol_names_no_rule",
                  [](const std::string& x) { writeGrammar(x, 3, {0, 1}, {4, 2}); },
                  "Error: symbol 4 at position 0 of file X.C names no rule", 0},
        ErrorCase{"rule_names_no_rule",
                  [](const std::string& x) { writeGrammar(x, 3, {0, 9}, {3}); },
                  "Error: rule 0 of file X.R refers to symbol 9, which is no rule\n", 0},
        ErrorCase{"rule_defined_through_itself",
                  [](const std::string& x) { writeGrammar(x, 3, {4, 1, 3, 0}, {0}); },
                  "is defined through itself\n", 0}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(Vornex, UnopenableFilesAreReported) {
    // Root ignores permission bits, so chmod 0 would not make the open fail.
    if (geteuid() == 0) GTEST_SKIP() << "file modes do not stop root";
    writeGrammar("closed", 3, {0, 1}, {3});
    chmod("closed.R", 0);
    const ProgramRun run = runProgram("vornex", {"closed"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error: cannot open file closed.R for reading\n");
    // Restores the mode so a later run can overwrite the file.
    chmod("closed.R", 0644);
}

}  // namespace
