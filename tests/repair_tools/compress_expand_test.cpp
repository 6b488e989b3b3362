// repair_compress followed by vornex gives back every input byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <random>

#include "programs.h"

namespace {

// One named input for the round-trip suite. The name forms the scratch file "rt_<name>" and the
// test name suffix, so it must stay a valid identifier.
struct Sequence {
    const char* name;
    std::vector<int32_t> values;
};

// Draws n values uniformly from lo to hi inclusive with a generator seeded by seed, so equal
// arguments give equal vectors. ShrinksRepetitiveInput relies on this when it calls repetitive()
// twice.
std::vector<int32_t> randomValues(size_t n, int32_t lo, int32_t hi, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> pick(lo, hi);
    std::vector<int32_t> v(n);
    for (int32_t& x : v) x = pick(rng);
    return v;
}

// A block repeated with small edits, runs of one value of every parity, and
// separators between pieces.
std::vector<int32_t> repetitive() {
    std::vector<int32_t> v;
    const std::vector<int32_t> block = randomValues(700, 1, 40, 7);
    for (int copy = 0; copy < 60; ++copy) {
        v.insert(v.end(), block.begin(), block.end());
        // Edits one value per copy, one place further back each time: copy 0 sets the block's last
        // value to 0 and copy 1 sets the value before it to 1, so no two copies are identical.
        v[v.size() - 1 - copy] = copy;
        // Ends every copy with a distinct separator: -1, -2, and so on down to -60.
        v.push_back(-1 - copy);
    }
    for (int run = 1; run <= 9; ++run) {
        // Adds runs of 5 with lengths 37, 74, and so on up to 333, alternating odd and even, each
        // closed by a 6.
        v.insert(v.end(), size_t(run) * 37, 5);
        v.push_back(6);
    }
    v.insert(v.end(), 4096, 2);
    // Appends 4, 3, 4, 3 alternating for 3000 values.
    for (int k = 0; k < 3000; ++k) v.push_back(k % 2 ? 3 : 4);
    return v;
}

std::vector<Sequence> sequences() {
    std::vector<int32_t> separators;
    for (int32_t k = 1; k <= 500; ++k) separators.push_back(-k);
    std::vector<int32_t> mixed = randomValues(20000, -3, 6, 11);  // repeated negative values too
    const int32_t top = INT32_MAX - 1;  // the largest terminal the format can hold
    // INT32_MIN and -1 are negative and so act as separators, placed among the largest allowed
    // terminal and 0.
    std::vector<int32_t> extremes = {top, 0, top, 0, INT32_MIN, top, 0, -1, top, 0};
    return {{"empty", {}},
            {"one_value", {42}},
            {"only_separators", separators},
            {"random_wide", randomValues(30000, 0, 1 << 30, 3)},
            {"random_small_alphabet", randomValues(50000, 0, 3, 5)},
            {"repetitive", repetitive()},
            {"negative_values_mixed_in", mixed},
            {"extreme_values", extremes}};
}

class RoundTrip : public testing::TestWithParam<Sequence> {};

TEST_P(RoundTrip, VornexRestoresEveryByte) {
    const Sequence& s = GetParam();
    const std::string file = std::string("rt_") + s.name;
    writeValues(file, s.values);
    const std::string original = readBytes(file);

    // Compresses file into file.R and file.C. The original is then deleted so that the bytes
    // compared later can only come from the expansion by vornex.
    const ProgramRun compress = runProgram("repair_compress", {file});
    ASSERT_EQ(compress.status, 0) << compress.err;
    unlink(file.c_str());
    const ProgramRun expand = runProgram("vornex", {file});
    ASSERT_EQ(expand.status, 0) << expand.err;
    EXPECT_EQ(readBytes(file), original);
    // The expander must also report on stderr how many ints it restored, for example "   Original
    // ints: 50830" for the repetitive input.
    EXPECT_NE(expand.err.find("   Original ints: " + std::to_string(s.values.size()) + "\n"),
              std::string::npos)
        << expand.err;

    // Separators stay out of every rule.
    const std::vector<int32_t> rules = readValues<int32_t>(file + ".R");
    // Value 0 of the .R file is a header, and after it the values come in pairs, one pair per
    // rule. So k = 1 and 2 belong to rule 0 and k = 3 and 4 to rule 1, and none of them may be
    // negative.
    for (size_t k = 1; k < rules.size(); ++k) EXPECT_GE(rules[k], 0) << "rule " << (k - 1) / 2;
    for (const char* suffix : {"", ".R", ".C"}) unlink((file + suffix).c_str());
}

INSTANTIATE_TEST_SUITE_P(Sequences, RoundTrip, testing::ValuesIn(sequences()),
                         [](const testing::TestParamInfo<Sequence>& info) { return info.param.name; });

TEST(RepairCompress, ShrinksRepetitiveInput) {
    writeValues("shrink", repetitive());
    ASSERT_EQ(runProgram("repair_compress", {"shrink"}).status, 0);
    // The .C file holds 4 bytes per symbol. The .R file holds one 4-byte value and then 8 bytes,
    // two symbols, per rule.
    const size_t symbols = readBytes("shrink.C").size() / 4, rules = (readBytes("shrink.R").size() - 4) / 8;
    // The repetitive input has 50830 values, so the symbols plus two per rule must stay below
    // 10166.
    EXPECT_LT(symbols + 2 * rules, repetitive().size() / 5);
    // After a full run no pair of two different symbols occurs twice.
    const std::vector<int32_t> c = readValues<int32_t>("shrink.C");
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // Collects only pairs of two different non-negative symbols, leaving out runs like 2 2 and
    // pairs touching a separator. Sorting then puts any repeated pair next to its twin.
    for (size_t k = 0; k + 1 < c.size(); ++k)
        if (c[k] >= 0 && c[k + 1] >= 0 && c[k] != c[k + 1]) pairs.push_back({c[k], c[k + 1]});
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(std::adjacent_find(pairs.begin(), pairs.end()), pairs.end());
}

TEST(RepairCompress, MemoryBudgetStopsReplacingAndSaysSo) {
    const std::vector<int32_t> values = repetitive();
    // Both a very small budget and a larger one must be reported on stderr and must still produce
    // output that vornex expands to the exact input.
    for (const char* budget : {"1000", "300000"}) {
        writeValues("budget", values);
        const ProgramRun run = runProgram("repair_compress", {"budget", budget});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("memory budget"), std::string::npos) << run.err;
        // Deleting the input makes vornex recreate it from budget.R and budget.C alone.
        unlink("budget");
        ASSERT_EQ(runProgram("vornex", {"budget"}).status, 0);
        EXPECT_EQ(readValues<int32_t>("budget"), values) << "budget " << budget;
    }
}

TEST(RepairCompress, RefusesBadArgumentsAndInputs) {
    // Six bytes are not a whole number of 4-byte ints.
    writeBytes("odd_size", std::string(6, '\1'));
    // INT32_MAX, at position 1, is one above the largest terminal the format holds.
    writeValues<int32_t>("too_large", {1, INT32_MAX});
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{}, 2, "usage: repair_compress"},
        {{"a", "1", "2"}, 2, "usage: repair_compress"},
        {{"no_such_file"}, 1, "no_such_file"},
        {{"odd_size"}, 1, "odd_size is malformed"},
        {{"odd_size", "12x"}, 1, "memory budget"},
        {{"too_large"}, 1, "value 2147483647 at position 1 is too large"},
    };
    // Usage mistakes (no arguments, three arguments) exit with 2 and file problems exit with 1,
    // and each expected message must appear in stderr. "12x" is refused as a memory budget.
    for (const Case& c : cases) {
        const ProgramRun run = runProgram("repair_compress", c.args);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // The malformed input must leave neither results nor a .partial file behind.
    EXPECT_FALSE(fileExists("odd_size.R") || fileExists("odd_size.C") ||
                 fileExists("odd_size.R.partial"));
    // A failed run also removes the result of an earlier one.
    writeValues<int32_t>("stale", {1, 2, 1, 2});
    ASSERT_EQ(runProgram("repair_compress", {"stale"}).status, 0);
    writeBytes("stale", "xyz");
    // Three bytes are malformed, so this run fails with status 1 after the first run left stale.R
    // and stale.C behind.
    EXPECT_EQ(runProgram("repair_compress", {"stale"}).status, 1);
    EXPECT_FALSE(fileExists("stale.R") || fileExists("stale.C"));
    // --help is not an error: it exits 0 and prints the usage text on stdout, not stderr.
    const ProgramRun help = runProgram("repair_compress", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: repair_compress"), std::string::npos);
}

}  // namespace
