// What the builds printed, stored and left behind.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "il_vbyte_lzma/il_vbyte_lzma.h"
#include "tests/il_vbyte_lzma/fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Gives -1 when stat fails, so a missing file cannot pass a check that expects 0.
long file_size(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// The shared fixture's index, cast so the tests can read its fields directly.
t_il* built() { return static_cast<t_il*>(fixtures().built); }

// The bytes kept for list id run from its offset up to the next list's offset. For an LZMA list
// this is the compressed form.
Bytes stored(const t_il* il, unsigned int id) {
    return Bytes(il->bcs + il->bcpos[id], il->bcs + il->bcpos[id + 1]);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The trace line a worker prints for a list it offers to LZMA.
bool offered(const std::string& out, unsigned int id, unsigned int count) {
    char line[64];
    // With the padding, id 3 of 12 gives "[id=      3/    12] lenbcs = ".
    std::snprintf(line, sizeof line, "[id= %6d/%6d] lenbcs = ", id, count);
    return contains(out, line);
}

// Every list of a saved index decodes to its source, and none is LZMA
// unless `lzmaIds` names it.
void expect_index_holds(const std::string& base, const Collection& c,
                        const std::vector<unsigned int>& lzmaIds) {
    void* index = load_quietly(base);
    // ASSERT_NE returns from this void helper, so the checks below never run on a null index.
    ASSERT_NE(index, nullptr) << base;
    for (unsigned int id = 0; id < c.lists.size(); ++id) {
        unsigned int n, *list;
        extractList_il(index, id, &list, &n);
        EXPECT_EQ(List(list, list + n), c.lists[id]) << base << " list " << id;
        Free(list);
        const bool lzma = std::find(lzmaIds.begin(), lzmaIds.end(), id) != lzmaIds.end();
        EXPECT_EQ(shouldUseLZMA(static_cast<t_il*>(index), id), lzma ? 1 : 0) << base << " " << id;
    }
    free_il(index);
}

TEST(MainBuild, PrintsItsStepsAndSucceeds) {
    const auto& text = fixtures().mainBuild;
    // rfind with position 0 succeeds only at the start, so the text must open with the call
    // banner.
    EXPECT_EQ(text.out.rfind("\n CALL TO BUILD_IL !!\n", 0), 0u);
    EXPECT_TRUE(contains(text.out, "\n parameters of method: filename = unnamed, path2lzmaencoder=, "
                                   "minbcssize = 10\n"));
    EXPECT_TRUE(contains(text.out, "\n compression in parallel worked fine!\n"));
    EXPECT_TRUE(contains(text.err, "\n paso 1 "));
    EXPECT_TRUE(contains(text.err, "\n ! Decoding the list of occurrences worked fine"));
    EXPECT_TRUE(contains(text.err, "\n The index has already been built!!\n"));
}

TEST(MainBuild, ByteCodesOfSmallLists) {
    const MainCollection& c = fixtures().main;
    EXPECT_EQ(stored(built(), c.id300), (Bytes{0xAC, 0x02}));
    EXPECT_EQ(stored(built(), c.smallIds), (Bytes{0x00, 0x80, 0x01}));
    // Ids 5 and 2^32 - 2: the gap number 2^32 - 8 takes five bytes.
    EXPECT_EQ(stored(built(), c.hugeIds), (Bytes{0x05, 0xF8, 0xFF, 0xFF, 0xFF, 0x0F}));
    EXPECT_EQ(stored(built(), c.tenBytes), Bytes(10, 0x00));
    EXPECT_TRUE(stored(built(), c.empty).empty());
}

TEST(MainBuild, OnlyListsLongerThanMinbcssizeAreOfferedToLzma) {
    const MainCollection& c = fixtures().main;
    const unsigned int count = c.lists.size();
    // At the minbcssize of 10, the 10-byte list gets no trace line, while the 11-byte list does.
    EXPECT_FALSE(offered(fixtures().mainBuild.out, c.tenBytes, count));
    EXPECT_TRUE(offered(fixtures().mainBuild.out, c.elevenBytes, count));
    EXPECT_FALSE(offered(fixtures().mainBuild.out, c.empty, count));
}

TEST(MainBuild, AnLzmaFormIsKeptOnlyWhenStrictlySmaller) {
    const MainCollection& c = fixtures().main;
    // Its LZMA form was as long as its byte codes, so the byte codes stay.
    EXPECT_EQ(shouldUseLZMA(built(), c.lzmaAsLong), 0);
    EXPECT_EQ(stored(built(), c.lzmaAsLong), c.lzmaAsLongCodes);
    EXPECT_EQ(shouldUseLZMA(built(), c.lzmaOneShorter), 1);
    EXPECT_EQ(stored(built(), c.lzmaOneShorter).size(), c.lzmaOneShorterCodes.size() - 1);
}

TEST(MainBuild, WorkerFilesStayInTheWorkingDirectory) {
    for (unsigned int worker : {0u, 1u}) {
        // worker_file takes the worker's file name from the build's stdout. Each file must still
        // exist and be non-empty.
        const std::string name = worker_file(fixtures().mainBuild.out, worker);
        ASSERT_FALSE(name.empty());
        EXPECT_GT(file_size(name), 0);
    }
}

TEST(MainBuild, SavingALoadedIndexWritesTheSameFiles) {
    void* loaded = load_quietly("main");
    ASSERT_NE(loaded, nullptr);
    capture_output([&] { save_il(loaded, const_cast<char*>("resaved")); });
    free_il(loaded);
    for (const char* suffix : {".il.vbyte.lzma", ".bcs"})
        EXPECT_EQ(read_text(std::string("resaved") + suffix), read_text(std::string("main") + suffix));
    // bcsSize counts exactly the bytes of all stored lists.
    EXPECT_EQ(file_size("main.bcs"), built()->bcsSize);
}

TEST(MainBuild, BellPlotHasOnePointPerListLength) {
    ASSERT_EQ(buildBell_il(fixtures().built, "bell.m"), 0);
    const std::string plot = read_text("bell.m");
    std::set<size_t> lengths;
    for (const List& l : fixtures().main.lists)
        if (!l.empty()) lengths.insert(l.size());
    // The \1 back-reference makes each gy index repeat the gx index just before it. There is one
    // such pair for each distinct non-empty length.
    const std::regex point("\ngx\\(([0-9]+)\\)=([0-9]+);\ngy\\(\\1\\)=[0-9.]+;");
    EXPECT_EQ(std::distance(std::sregex_iterator(plot.begin(), plot.end(), point),
                            std::sregex_iterator()),
              static_cast<long>(lengths.size()));
    EXPECT_TRUE(contains(plot, "\nfigure(4);\nplot(gx,gy);xlabel('len of original list');"
                               "ylabel('len of compressed list (bytes)');"));
}

TEST(EmptyBuild, GivesASixteenByteFileAndAnEmptyBcs) {
    ASSERT_EQ(fixtures().noneBuild.code, 0) << fixtures().noneBuild.out;
    EXPECT_EQ(file_size("none.il.vbyte.lzma"), 16);
    EXPECT_EQ(file_size("none.bcs"), 0);
    void* index = load_quietly("none");
    ASSERT_NE(index, nullptr);
    unsigned int maxlen = 99;
    // maxlen starts at 99, so a result of 0 shows that the call wrote it.
    maxSizePosting_il(index, &maxlen);
    EXPECT_EQ(maxlen, 0u);
    free_il(index);
}

TEST(SingleListBuild, TheSecondWorkerWritesAnEmptyFile) {
    const BuildOutcome& b = fixtures().singleBuild;
    ASSERT_EQ(b.code, 0) << b.out << b.err;
    // The single list goes to worker 0, so worker 1 has nothing to write and leaves a 0-byte file.
    EXPECT_EQ(file_size(worker_file(b.out, 1)), 0);
    EXPECT_GT(file_size(worker_file(b.out, 0)), 0);
    expect_index_holds("single", fixtures().single, {0});
}

TEST(FailingEncoderBuild, KeepsEveryListInByteCodes) {
    const BuildOutcome& b = fixtures().failingBuild;
    ASSERT_EQ(b.code, 0) << b.out << b.err;
    // Each worker warns that its output is incomplete, and every list keeps its byte codes.
    EXPECT_TRUE(contains(b.out, "\n LZMA compression failed!. Aborting... \n"));
    for (unsigned int worker : {0u, 1u}) {
        EXPECT_TRUE(contains(b.err, "warning: the output of worker " + std::to_string(worker)))
            << b.err;
    }
    expect_index_holds("failing", fixtures().failing, {});
}

TEST(SlowEncoderBuild, EvenListsComeFromWorkerZeroWhenWorkerOneEndsFirst) {
    if (!fixtures().haveXz) GTEST_SKIP() << "xz is not installed";
    const BuildOutcome& b = fixtures().slowBuild;
    ASSERT_EQ(b.code, 0) << b.out << b.err;
    std::smatch first;
    // Captures the process number of the first child to end. Matching it to worker 1's file name
    // shows that worker 1 ended first, yet lists 0 and 2 of worker 0 are still stored in LZMA.
    ASSERT_TRUE(std::regex_search(b.out, first, std::regex("el hijo +([0-9]+) ha terminado")));
    EXPECT_EQ("vbyte.lzma." + first[1].str(), worker_file(b.out, 1));
    expect_index_holds("slow", fixtures().slow, {0, 2});
}

TEST(SlowEncoderBuild, SequentialSearchWalksTheDecodedCodesOfAnLzmaList) {
    if (!fixtures().haveXz) GTEST_SKIP() << "xz is not installed";
    void* index = load_quietly("slow");
    ASSERT_NE(index, nullptr);
    capture_output([&] { setDefaultSearchOptions_il(index, const_cast<char*>("int2 svs fsearch seqM")); });
    const Collection& c = fixtures().slow;
    // The pairs join an LZMA list with a byte-code list (1 and 0, 2 and 3) and two LZMA lists (0
    // and 2).
    for (auto [a, b] : {std::pair{1u, 0u}, std::pair{0u, 2u}, std::pair{2u, 3u}}) {
        unsigned int n = 0, *result = nullptr;
        EXPECT_EQ(intersect_2_il(index, a, b, &n, &result), 0);
        EXPECT_EQ(List(result, result + n), intersection(c.lists[a], c.lists[b]));
        Free(result);
    }
    free_il(index);
}

}  // namespace
