// The four index build programs, run in turn as the Re-Pair library runs
// them, on collections with bitmap, empty, one-element and long repetitive
// lists; the six files are decoded by the independent decoder of the tests.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "index_decoder.h"
#include "programs.h"

namespace {

using Lists = std::vector<std::vector<uint32_t>>;

// Lists the six files a finished index consists of. None may survive a failed step, and none may
// be left behind as a .partial file.
const char* const kIndexSuffixes[] = {".const", ".crp", ".cdict", ".ptr.ulongs", ".lens", ".bitmappost"};
// Lists the files the build steps pass between them; all must be gone once the pipeline finishes.
const char* const kIntermediateSuffixes[] = {".repair.seq", ".repair.seq.R", ".repair.seq.C",
                                             ".repair.info"};

// Lays out a source file: the list count, the declared largest id, then each list as its length
// followed by its ids. {{1, 2, 3}, {4}} declared 100 gives 2 100 3 1 2 3 1 4.
std::vector<uint32_t> sourceWords(const Lists& lists, uint32_t declaredLargest) {
    std::vector<uint32_t> w = {uint32_t(lists.size()), declaredLargest};
    for (const auto& l : lists) {
        w.push_back(uint32_t(l.size()));
        w.insert(w.end(), l.begin(), l.end());
    }
    return w;
}

// Draws count ids with repetition, then sorts them and drops duplicates, so the list is strictly
// increasing and may be shorter than count.
std::vector<uint32_t> randomList(std::mt19937& rng, uint32_t universe, size_t count) {
    std::vector<uint32_t> ids;
    std::uniform_int_distribution<uint32_t> pick(0, universe - 1);
    while (ids.size() < count) ids.push_back(pick(rng));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Largest id 199999; with lenBitmapDiv 1 lists longer than 25000 are bitmaps.
const uint32_t kLargest = 199999;

// Uses a fixed seed, so each call builds the same collection. With lenBitmapDiv 1, three lists
// exceed 25000 ids: the 60000 draws, which keep more than 25000 after duplicates are dropped, the
// full range of 200000 ids, and justPast. progression, pattern and the random lists of at most
// 2048 ids stay below.
Lists mixedCollection() {
    std::mt19937 rng(2024);
    Lists lists;
    lists.push_back({});                                   // empty first list
    lists.push_back(randomList(rng, kLargest + 1, 60000)); // bitmap
    lists.push_back({0});                                  // one element, id 0
    lists.push_back({kLargest});                           // one element, largest id
    std::vector<uint32_t> progression;                     // long, one repeated gap
    // Builds ids 5, 12, 19 and so on, which is a first gap of 6 and then gaps of 7 only.
    for (uint32_t d = 5; progression.size() < 20000; d += 7) progression.push_back(d);
    lists.push_back(progression);
    lists.push_back(progression);                          // the same list again
    std::vector<uint32_t> pattern;                         // a gap pattern repeated
    // k++ is evaluated before k % 3 in the second test, so the gaps come out as 1, 2, 2 repeating:
    // ids 0, 1, 3, 5, 6, 8 and so on.
    for (uint32_t d = 0, k = 0; pattern.size() < 24000; d += (k++ % 3 == 0 ? 1 : k % 3 == 1 ? 5 : 2))
        pattern.push_back(d);
    lists.push_back(pattern);
    lists.push_back({});
    std::vector<uint32_t> all;                             // every document: a bitmap
    for (uint32_t d = 0; d <= kLargest; ++d) all.push_back(d);
    lists.push_back(all);
    lists.push_back({7});
    for (int k = 0; k < 200; ++k)
        lists.push_back(randomList(rng, kLargest + 1, size_t(1) << (k % 12)));
    lists.push_back(std::vector<uint32_t>(pattern.begin(), pattern.begin() + 25000 > pattern.end()
                                                               ? pattern.end()
                                                               : pattern.begin() + 25000));
    std::vector<uint32_t> justPast;                         // 25001 ids: just past the threshold
    // The decoder treats only lists strictly longer than the threshold as bitmaps, so 25001 is the
    // shortest such length.
    for (uint32_t d = 0; justPast.size() < 25001; d += 7) justPast.push_back(d);
    lists.push_back(justPast);
    lists.push_back({});                                    // empty last list
    return lists;
}

struct Parameters {
    const char* name;
    // The numeric settings are passed as command-line text exactly as written. outside, when not
    // empty, is the path of a compressor program and becomes a fifth argument of
    // repair_build_index.
    std::string lenBitmapDiv, maxMem, replaces, repairBreak, outside;
    // Defaults to empty, which any log contains.
    std::string says = "";  // a text the Re-Pair step must print
};

// Runs the four steps; `log` receives what the Re-Pair step printed.
void runPipeline(const std::string& base, const Lists& lists, const Parameters& p,
                 uint32_t declaredLargest = kLargest, std::string* log = nullptr) {
    // Makes the source file name unique per process, so runs in parallel over one base do not
    // clash.
    const std::string tmp = base + "..tmp.." + std::to_string(getpid());
    // The source is written just before each of the first two steps and deleted right after. So
    // repair_build_index and repair_compress_dictionary can work only from the files under base. A
    // failing ASSERT here returns from the lambda alone, and callers detect it with
    // ASSERT_NO_FATAL_FAILURE.
    auto step = [&](const std::string& program, const std::vector<std::string>& args, bool source) {
        if (source) writeValues(tmp, sourceWords(lists, declaredLargest));
        const ProgramRun run = runProgram(program, args);
        if (source) unlink(tmp.c_str());
        ASSERT_EQ(run.status, 0) << program << ": " << run.err << run.out;
        // Keeps only repair_build_index's stdout, where the says texts are looked for.
        if (log != nullptr && program == "repair_build_index") *log = run.out;
    };
    step("repair_convert", {tmp, base, p.lenBitmapDiv}, true);
    step("repair_build_bitmap", {tmp, base}, true);
    std::vector<std::string> args = {base, p.maxMem, p.replaces, p.repairBreak};
    if (!p.outside.empty()) args.push_back(p.outside);
    step("repair_build_index", args, false);
    step("repair_compress_dictionary", {base}, false);
}

void expectCleanFolder(const std::string& base) {
    for (const char* s : kIntermediateSuffixes) EXPECT_FALSE(fileExists(base + s)) << s << " left";
    for (const char* s : kIndexSuffixes) EXPECT_FALSE(fileExists(base + s + ".partial")) << s;
}

class Pipeline : public testing::TestWithParam<Parameters> {};

TEST_P(Pipeline, EveryListDecodes) {
    const Parameters& p = GetParam();
    const Lists lists = mixedCollection();
    const std::string base = std::string("pipe_") + p.name;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(runPipeline(base, lists, p, kLargest, &log));
    EXPECT_NE(log.find(p.says), std::string::npos) << log;
    expectCleanFolder(base);
    DecodedIndex ix;
    try {
        ix = decodeIndex(base);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    ASSERT_EQ(ix.lists.size(), lists.size());
    // Every list, the empty ones included, must decode to exactly its input.
    for (size_t L = 0; L < lists.size(); ++L) ASSERT_EQ(ix.lists[L], lists[L]) << "list " << L;
    uint64_t postings = 0;
    for (const auto& l : lists) postings += l.size();
    // Counts 4 bytes per id and 12 per list: lists {1, 2, 3} and {4} would give 4 * 4 + 12 * 2 =
    // 40.
    EXPECT_EQ(ix.sizeUncompressed, 4 * postings + 12 * lists.size());
    if (p.lenBitmapDiv == "1") {
        // 200000 / 8 = 25000, and mixedCollection has three lists longer than that.
        EXPECT_EQ(ix.threshold, (kLargest + 1) / 8);
        EXPECT_EQ(ix.numBitmaps, 3u);
    }
    // Divisor 0 turns bitmaps off entirely.
    if (p.lenBitmapDiv == "0") {
        EXPECT_EQ(ix.numBitmaps, 0u);
    }
}

// With repairBreak 59 the log must say replacing stopped below 59.00%. The budget rows expect
// repair_build_index to report either that 1000 bytes cannot hold the pair counts or that 2300000
// bytes ran out midway, and the lists must still decode. The last row uses repair_compress as the
// outside compressor.
INSTANTIATE_TEST_SUITE_P(
    Parameters, Pipeline,
    testing::Values(Parameters{"defaults", "1", "500000000", "1000", "59.000000000000000", "",
                               "below 59.00%; stopped replacing"},
                    Parameters{"full_repair", "1", "500000000", "1000", "0.000000000000000", ""},
                    Parameters{"one_replace_per_pass", "1", "500000000", "1", "0.000000000000000", ""},
                    Parameters{"no_bitmaps", "0", "500000000", "1000", "59.000000000000000", ""},
                    Parameters{"many_bitmaps", "64", "500000000", "1000", "59.000000000000000", ""},
                    Parameters{"budget_below_start", "1", "1000", "1000", "0.000000000000000", "",
                               "does not hold the pair counts"},
                    Parameters{"budget_reached_midway", "1", "2300000", "1000", "0.000000000000000", "",
                               "budget of 2300000 bytes is reached"},
                    Parameters{"outside_compressor", "1", "500000000", "1000", "59.000000000000000",
                               toolPath("repair_compress")}),
    [](const testing::TestParamInfo<Parameters>& info) { return info.param.name; });

TEST(Pipeline, CompressesRepetitiveListsAndStopsAtTheBudget) {
    const Lists lists = mixedCollection();
    // Runs the same pipeline twice. One run has a budget large enough for full replacing; the
    // other has 1000 bytes, too few to hold the pair counts, so nothing is replaced.
    const Parameters full{"", "1", "500000000", "1000", "0", ""};
    const Parameters none{"", "1", "1000", "1000", "0", ""};
    ASSERT_NO_FATAL_FAILURE(runPipeline("cmp_full", lists, full));
    ASSERT_NO_FATAL_FAILURE(runPipeline("cmp_none", lists, none));
    const DecodedIndex a = decodeIndex("cmp_full"), b = decodeIndex("cmp_none");
    // seqLength is the symbol count m, and full replacing must more than halve it.
    EXPECT_LT(a.seqLength * 2, b.seqLength);  // the repetitive lists shrink a lot
    EXPECT_EQ(b.positions, 0u);               // nothing replaced: no rules at all
}

TEST(Pipeline, SmallCollections) {
    struct Case {
        const char* name;
        Lists lists;
        uint32_t declared;
    } cases[] = {
        {"no_lists", {}, 0},
        {"only_empty_lists", {{}, {}, {}}, 10},
        {"only_bitmaps", {{0, 1, 2, 3}, {5, 9, 15}, {1, 2, 3, 4, 5, 6}}, 15},
        {"declared_largest_above_ids", {{1, 2}, {2}}, 5000000},
        {"single_id_lists", {{0}, {0}, {0}, {3}}, 1000},
        {"ids_above_declared", {{1, 50, 100}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 100}}, 3},
    };
    // Each case uses its own declared largest id. The last case declares 3 while its ids reach
    // 100, and every list must still come back.
    for (const Case& c : cases) {
        const std::string base = std::string("small_") + c.name;
        const Parameters p{"", "1", "500000000", "1000", "59.000000000000000", ""};
        ASSERT_NO_FATAL_FAILURE(runPipeline(base, c.lists, p, c.declared)) << c.name;
        expectCleanFolder(base);
        // Records a decoding error without stopping the loop, so the remaining cases still run.
        try {
            EXPECT_EQ(decodeIndex(base).lists, c.lists) << c.name;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
}

// A failing step reports the file, exits with 1 and leaves nothing under
// the base name that could pass for an index.
struct Failure {
    const char* name;
    const char* program;
    std::vector<std::string> args;  // "B": the base name, "S": the source file
    // Writes whatever files the row needs under base and source before the program runs.
    void (*prepare)(const std::string& base, const std::string& source);
    const char* message;            // "B" and "S" replaced as above
};

// Replaces every "@B" with base and then every "@S" with source: "cannot open @S" with source
// fail_x.src becomes "cannot open fail_x.src".
std::string substitute(std::string text, const std::string& base, const std::string& source) {
    for (size_t p; (p = text.find("@B")) != std::string::npos;) text.replace(p, 2, base);
    for (size_t p; (p = text.find("@S")) != std::string::npos;) text.replace(p, 2, source);
    return text;
}

// Writes "old" into all six index files, so that a failing step must be seen removing them.
void leaveOldIndex(const std::string& base) {
    for (const char* s : kIndexSuffixes) writeBytes(base + s, "old");
}

void writeSource(const std::string& source, const Lists& lists) {
    writeValues(source, sourceWords(lists, 100));
}

// Converts a valid source of lists {1, 2, 3} and {4} declared up to 100, giving later steps their
// inputs; its status is not checked.
void convertGood(const std::string& base, const std::string& source) {
    writeSource(source, {{1, 2, 3}, {4}});
    runProgram("repair_convert", {source, base, "1"});
}

// Rules over terminal 1 that double their expansion: rule k (symbol 6 + k)
// expands to 2^(k + 1) gaps.
std::vector<int32_t> doublingRules(int count) {
    // After the leading value, rule 0 is the pair 1 1 and rule k is the pair (5 + k, 5 + k), the
    // previous rule twice. So symbol 6 gives 2 gaps, symbol 7 gives 4, and symbol 8 gives 8.
    std::vector<int32_t> rules = {6, 1, 1};
    for (int k = 1; k < count; ++k) rules.insert(rules.end(), {5 + k, 5 + k});
    return rules;
}

// An outside compressor, the script <base>.sh, that leaves a grammar of
// 2^40 gaps: expanding it whole to check it would take 4 TB.
void outsideWritesExponentialGrammar(const std::string& base, const std::string& source) {
    convertGood(base, source);
    writeValues<int32_t>(base + ".grammar.R", doublingRules(40));
    // The sequence is the single symbol 45, the last of the 40 rules, worth 2^40 gaps.
    writeValues<int32_t>(base + ".grammar.C", {6 + 39});
    // The script copies the prepared grammar to its first argument plus .R and .C.
    writeBytes(base + ".sh", "#!/bin/sh\ncp " + base + ".grammar.R \"$1.R\" && cp " + base +
                                 ".grammar.C \"$1.C\"\n");
    // Makes the script executable, so the build step can run it.
    chmod((base + ".sh").c_str(), 0755);
}

class StepFailure : public testing::TestWithParam<Failure> {};

TEST_P(StepFailure, ReportsAndRemovesTheIndex) {
    const Failure& f = GetParam();
    const std::string base = std::string("fail_") + f.name, source = base + ".src";
    // Removes any source left by an earlier run, so that rows which never write one see it
    // missing.
    unlink(source.c_str());
    leaveOldIndex(base);
    f.prepare(base, source);
    std::vector<std::string> args;
    for (const std::string& a : f.args) args.push_back(substitute(a, base, source));
    const ProgramRun run = runProgram(f.program, args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(substitute(f.message, base, source)), std::string::npos) << run.err;
    // The error message must fit on a single line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // The planted old index files must all be gone.
    for (const char* s : kIndexSuffixes) EXPECT_FALSE(fileExists(base + s)) << s << " left";
    expectCleanFolder(base);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StepFailure,
    testing::Values(
        Failure{"convert_missing_source", "repair_convert", {"@S", "@B", "1"},
                [](const std::string&, const std::string&) {}, "cannot open @S"},
        Failure{"convert_not_increasing", "repair_convert", {"@S", "@B", "1"},
                [](const std::string&, const std::string& s) { writeSource(s, {{1, 5, 5}}); },
                "@S is malformed: list 0 is not strictly increasing"},
        Failure{"convert_short_list", "repair_convert", {"@S", "@B", "1"},
                [](const std::string&, const std::string& s) {
                    // Two lists declared up to 100: list 0 is {3}, then list 1 claims 5 ids but
                    // only 1 and 2 remain.
                    writeValues<uint32_t>(s, {2, 100, 1, 3, 5, 1, 2});
                },
                "@S is short: list 1"},
        Failure{"convert_words_after_lists", "repair_convert", {"@S", "@B", "1"},
                [](const std::string&, const std::string& s) {
                    // One list {3}, after which the 9 is a word past the last list.
                    writeValues<uint32_t>(s, {1, 100, 1, 3, 9});
                },
                "@S is malformed: 1 words follow"},
        Failure{"convert_partial_word", "repair_convert", {"@S", "@B", "1"},
                [](const std::string&, const std::string& s) { writeBytes(s, "abcdefghij"); },
                "@S is malformed"},
        Failure{"convert_bad_divisor", "repair_convert", {"@S", "@B", "one"},
                [](const std::string&, const std::string& s) { writeSource(s, {{1}}); },
                "lenBitmapDiv must be"},
        Failure{"convert_id_too_large", "repair_convert", {"@S", "@B", "1"},
                [](const std::string&, const std::string& s) {
                    // Uses an id near the top of the 32-bit range, far above the declared largest
                    // id 5.
                    writeValues<uint32_t>(s, {1, 5, 1, 0xFFFFFFF0u});
                },
                "too large"},
        Failure{"bitmap_without_convert", "repair_build_bitmap", {"@S", "@B"},
                [](const std::string&, const std::string& s) { writeSource(s, {{1}}); },
                "cannot open @B.repair.info"},
        Failure{"bitmap_other_source", "repair_build_bitmap", {"@S", "@B"},
                [](const std::string& b, const std::string& s) {
                    // Converts one source and then replaces it with another, so the bitmap step
                    // sees a source that the conversion info does not describe.
                    convertGood(b, s);
                    writeSource(s, {{1}});
                },
                "does not match @B.repair.info"},
        Failure{"index_without_convert", "repair_build_index", {"@B", "1000000", "10", "0"},
                [](const std::string&, const std::string&) {}, "cannot open @B.repair.seq"},
        Failure{"index_bad_break", "repair_build_index", {"@B", "1000000", "10", "x"},
                [](const std::string& b, const std::string& s) { convertGood(b, s); },
                "repairBreak must be"},
        Failure{"index_outside_fails", "repair_build_index", {"@B", "1000000", "10", "0", "/bin/false"},
                [](const std::string& b, const std::string& s) { convertGood(b, s); },
                "the outside compressor /bin/false failed"},
        Failure{"index_outside_writes_nothing", "repair_build_index",
                {"@B", "1000000", "10", "0", "/bin/true"},
                [](const std::string& b, const std::string& s) { convertGood(b, s); },
                "cannot open @B.repair.seq.R"},
        Failure{"dictionary_without_index", "repair_compress_dictionary", {"@B"},
                [](const std::string& b, const std::string& s) { convertGood(b, s); },
                "cannot open @B.repair.seq.R"},
        Failure{"dictionary_rule_spans_lists", "repair_compress_dictionary", {"@B"},
                [](const std::string& b, const std::string& s) {
                    convertGood(b, s);
                    // Lists {1,2,3} and {4}: gaps 2 1 1 | 5; a rule over "1 5".
                    writeValues<int32_t>(b + ".repair.seq.R", {6, 1, 5});
                    // The sequence is 2 1 and then rule symbol 6, which covers gaps 1 and 5. So
                    // the rule reaches from list 0 into list 1, which starts at gap 3.
                    writeValues<int32_t>(b + ".repair.seq.C", {2, 1, 6});
                },
                "spans the start of list 1"},
        Failure{"index_outside_exponential", "repair_build_index",
                {"@B", "1000000", "10", "0", "./@B.sh"}, outsideWritesExponentialGrammar,
                "do not expand to @B.repair.seq"},
        // 2^64 + 4 gaps, which 64-bit sums wrapped to the 4 gaps of the lists.
        Failure{"dictionary_grammar_past_64_bits", "repair_compress_dictionary", {"@B"},
                [](const std::string& b, const std::string& s) {
                    convertGood(b, s);
                    writeValues<int32_t>(b + ".repair.seq.R", doublingRules(64));
                    // Symbol 69 is the last of 64 doubling rules, worth 2^64 gaps, and is followed
                    // by the lists' own 2 1 1 5. The expected count is the largest 64-bit unsigned
                    // value.
                    writeValues<int32_t>(b + ".repair.seq.C", {6 + 63, 2, 1, 1, 5});
                },
                "expands to 18446744073709551615 gaps"}),
    [](const testing::TestParamInfo<Failure>& info) { return info.param.name; });

// A full disk (files limited to 16 KiB) during each program: status 1, a
// message naming the file, and nothing left that could pass for a whole
// result.  Each row runs the steps before it without the limit.
struct FullDisk {
    const char* name;
    const char* program;
    std::vector<std::string> args;  // "@B": the base name, "@S": the source file
    // A value from 0 to 3 runs that many of repair_convert, repair_build_bitmap and
    // repair_build_index first.
    int stepsBefore;                // of the index pipeline, or -1: the ints file @B.ints
    const char* message;
    std::vector<std::string> absent;  // besides the index and its intermediates
};

// Lets gtest print a row by its name alone in test output.
void PrintTo(const FullDisk& f, std::ostream* os) { *os << f.name; }

class FullDiskRun : public testing::TestWithParam<FullDisk> {};

TEST_P(FullDiskRun, ReportsTheFileAndLeavesNoResult) {
    const FullDisk& f = GetParam();
    const std::string base = std::string("full_") + f.name, source = base + ".src";
    const Lists lists = mixedCollection();
    writeValues(source, sourceWords(lists, kLargest));
    const std::vector<std::vector<std::string>> steps = {
        {"repair_convert", source, base, "1"},
        {"repair_build_bitmap", source, base},
        {"repair_build_index", base, "500000000", "1000", "0"}};
    for (int k = 0; k < f.stepsBefore; ++k) {
        // Each entry of steps holds the program name first and its arguments after it.
        const std::vector<std::string> args(steps[k].begin() + 1, steps[k].end());
        ASSERT_EQ(runProgram(steps[k][0], args).status, 0) << steps[k][0];
    }
    if (f.stepsBefore < 0) {  // a sequence of ints for the compressor and its expander
        std::vector<int32_t> ints;
        // Concatenates all lists to form the ints for repair_compress.
        for (const auto& l : lists) ints.insert(ints.end(), l.begin(), l.end());
        writeValues(base + ".ints", ints);
        // vornex needs the .R and .C files, so repair_compress runs on the ints first, without the
        // cap.
        if (std::string(f.program) == "vornex")
            ASSERT_EQ(runProgram("repair_compress", {base + ".ints"}).status, 0);
    }
    std::vector<std::string> args;
    for (const std::string& a : f.args) args.push_back(substitute(a, base, source));
    // Gives only the program under test the 16384-byte file cap.
    const ProgramRun run = runProgram(f.program, args, 0, 16 << 10);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(substitute(f.message, base, source)), std::string::npos) << run.err;
    for (const char* s : kIndexSuffixes) EXPECT_FALSE(fileExists(base + s)) << s << " left";
    expectCleanFolder(base);
    // Row-specific files must also be gone, such as the compressor's outputs or, for vornex, the
    // ints file it failed to restore.
    for (const std::string& a : f.absent)
        EXPECT_FALSE(fileExists(substitute(a, base, source))) << a << " left";
    unlink(source.c_str());
}

// Several messages stop at a common prefix, such as "cannot write @B.c", so they match whichever
// file the cap hits first.
INSTANTIATE_TEST_SUITE_P(
    Rows, FullDiskRun,
    testing::Values(
        FullDisk{"convert", "repair_convert", {"@S", "@B", "1"}, 0, "cannot write @B.repair.seq", {}},
        FullDisk{"build_bitmap", "repair_build_bitmap", {"@S", "@B"}, 1, "cannot write @B.bitmappost", {}},
        FullDisk{"build_index", "repair_build_index", {"@B", "500000000", "1000", "0"}, 2,
                 "cannot write @B.repair.seq.", {}},
        FullDisk{"compress_dictionary", "repair_compress_dictionary", {"@B"}, 3, "cannot write @B.c", {}},
        FullDisk{"compress", "repair_compress", {"@B.ints"}, -1, "cannot write @B.ints.",
                 {"@B.ints.R", "@B.ints.C", "@B.ints.R.partial", "@B.ints.C.partial"}},
        FullDisk{"vornex", "vornex", {"@B.ints"}, -1, "Error: cannot write file @B.ints", {"@B.ints"}}),
    [](const testing::TestParamInfo<FullDisk>& info) { return info.param.name; });

TEST(BuildPrograms, HelpAndUsage) {
    const char* programs[] = {"repair_convert", "repair_build_bitmap", "repair_build_index",
                              "repair_compress_dictionary"};
    for (const char* program : programs) {
        // --help must exit 0 and print the usage on stdout.
        const ProgramRun help = runProgram(program, {"--help"});
        EXPECT_EQ(help.status, 0) << program;
        // rfind(text, 0) == 0 tests that the output starts with text.
        EXPECT_EQ(help.out.rfind(std::string("usage: ") + program, 0), 0u) << help.out;
        // Six arguments are too many for every build program: each must exit 2 with a one-line
        // usage on stderr.
        const ProgramRun wrong = runProgram(program, {"a", "b", "c", "d", "e", "f"});
        EXPECT_EQ(wrong.status, 2) << program;
        EXPECT_EQ(wrong.err.rfind(std::string("usage: ") + program, 0), 0u) << wrong.err;
        EXPECT_EQ(std::count(wrong.err.begin(), wrong.err.end(), '\n'), 1) << wrong.err;
    }
}

}  // namespace
