// Collecting the workers' files and laying out the stored lists, on work
// records made by hand.
#include "il_vbyte_lzma/build_steps.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "tests/support/capture_output.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Returns a buffer from the library's Malloc, so the code under test can later release it with
// Free. For an empty input the memcpy is skipped, because an empty vector's data() need not point
// anywhere usable.
unsigned char* malloc_copy(const Bytes& b) {
    auto* p = static_cast<unsigned char*>(Malloc(b.size()));
    if (!b.empty()) std::memcpy(p, b.data(), b.size());
    return p;
}

// Work records over the given byte codes, outputs empty.
struct Records {
    // The loop walks this->codes, the member that already holds the moved vectors, and not the
    // moved-from parameter. Each record therefore points into bytes that live as long as this
    // object. Every record starts with no output and an output length of 0.
    explicit Records(std::vector<Bytes> codes) : codes(std::move(codes)) {
        for (Bytes& c : this->codes) records.push_back({c.data(), unsigned(c.size()), nullptr, 0});
    }
    // Releases the output buffers that collect_worker_output filled in.
    ~Records() {
        for (auto& r : records) Free(r.out);
    }
    // Copies lenout bytes of record i's output, so an untouched record gives an empty vector.
    Bytes out(unsigned int i) const { return Bytes(records[i].out, records[i].out + records[i].lenout); }
    std::vector<Bytes> codes;
    std::vector<tvbytelzma> records;
};

void write_file(const char* path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(WorkerOutput, EachEntryFillsTheNextListOfThatWorker) {
    // Each file entry is a 4-byte little-endian length followed by that many bytes. The first
    // entry goes to list 1 and the second to list 3, the next lists of worker 1.
    Records r({{1, 2, 3}, {9}, {4, 5, 6, 7}, {8, 8}, {0}});
    // Worker 1 handled lists 1 and 3: list 1 kept as is, list 3 shrank.
    write_file("w1", {1, 0, 0, 0, 9, 1, 0, 0, 0, 0xEE});
    const auto text = capture_output([&] { collect_worker_output("w1", r.records.data(), 5, 1); });
    EXPECT_EQ(r.out(1), Bytes{9});
    EXPECT_EQ(r.out(3), Bytes{0xEE});
    // List 0 belongs to worker 0, so reading worker 1's file must leave it alone.
    EXPECT_EQ(r.records[0].out, nullptr);
    EXPECT_EQ(text.err, "");
}

// Lists that a missing, short or damaged file does not cover keep their
// byte codes; a warning names the file.
TEST(WorkerOutput, ListsAFileDoesNotCoverStayInByteCodes) {
    const struct {
        const char* what;
        bool exists;
        Bytes file;
        // covered is 1 when the file's first entry, the two bytes AA BB, is whole and fills list
        // 0.
        unsigned int covered;  // lists of worker 0 filled from the file
    } cases[] = {
        {"missing", false, {}, 0},
        {"empty", true, {}, 0},
        {"cut inside a length", true, {2, 0, 0, 0, 0xAA, 0xBB, 1, 0}, 1},
        {"cut inside the bytes", true, {2, 0, 0, 0, 0xAA, 0xBB, 3, 0, 0, 0, 1}, 1},
        {"longer than the byte codes", true, {2, 0, 0, 0, 0xAA, 0xBB, 9, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1},
    };
    for (const auto& c : cases) {
        Records r({{1, 2, 3}, {7}, {4, 5, 6}, {7}, {6, 6, 6}});
        // Removes any w0 left by an earlier case, so that the "missing" case really finds no file.
        std::remove("w0");
        if (c.exists) write_file("w0", c.file);
        const auto text = capture_output([&] { collect_worker_output("w0", r.records.data(), 5, 0); });
        if (c.covered) {
            EXPECT_EQ(r.out(0), (Bytes{0xAA, 0xBB})) << c.what;
        }
        // Starting at 2 * covered skips list 0 when it was filled. The even lists that were not
        // covered must hold a copy of their own byte codes as output.
        for (unsigned int i = 2 * c.covered; i < 5; i += 2) EXPECT_EQ(r.out(i), r.codes[i]) << c.what;
        EXPECT_NE(text.err.find("warning: the output of worker 0 (w0) is missing or incomplete"),
                  std::string::npos)
            << c.what;
    }
}

// An index of three lists of 12 byte codes each, with minbcssize 10.
struct HandMadeIndex {
    HandMadeIndex() {
        // Zeroing the struct leaves every field this code does not set, such as usesLzma, null
        // until lay_out_stored_lists fills it.
        il = static_cast<t_il*>(Malloc(sizeof(t_il)));
        std::memset(il, 0, sizeof(t_il));
        il->nlists = 3;
        il->minbcssize = 10;
        il->bcsSize = 36;
        il->bcs = malloc_copy(Bytes(36, 0x01));
        // The 16 bytes hold four offsets, 0, 12, 24 and 36; the last one is the end of list 2.
        il->bcpos = static_cast<unsigned int*>(Malloc(16));
        for (unsigned int i = 0; i <= 3; ++i) il->bcpos[i] = 12 * i;
        for (unsigned int i = 0; i < 3; ++i) records.push_back({il->bcs + 12 * i, 12, nullptr, 0});
    }
    ~HandMadeIndex() {
        for (auto& r : records) Free(r.out);
        Free(il->bcs);
        Free(il->bcpos);
        Free(il->usesLzma);
        Free(il);
    }
    // Gives list i the given bytes as its compressed form.
    void output(unsigned int i, const Bytes& b) {
        records[i].out = malloc_copy(b);
        records[i].lenout = b.size();
    }
    t_il* il;
    std::vector<tvbytelzma> records;
};

TEST(StoredListLayout, OnlyAStrictlySmallerFormIsKept) {
    HandMadeIndex h;
    h.output(0, Bytes(12, 0xEE));  // as long as the byte codes
    h.output(1, Bytes(11, 0xDD));  // one byte shorter
    h.output(2, Bytes(12, 0x01));
    capture_output([&] { lay_out_stored_lists(h.il, h.records.data()); });
    // usesLzma acts as a bitmap here: only list 1 is strictly shorter (11 bytes against 12), so
    // only bit 1 is set and the word is 2. The stored total is 12 + 11 + 12 = 35.
    EXPECT_EQ(h.il->usesLzma[0], 2u);
    EXPECT_EQ(h.il->bcsSize, 35u);
    const unsigned int offsets[] = {0, 12, 23, 35};
    for (unsigned int i = 0; i <= 3; ++i) EXPECT_EQ(h.il->bcpos[i], offsets[i]);
    EXPECT_EQ(Bytes(h.il->bcs, h.il->bcs + 12), Bytes(12, 0x01));
    EXPECT_EQ(Bytes(h.il->bcs + 12, h.il->bcs + 23), Bytes(11, 0xDD));
}

TEST(StoredListLayout, ListsNotAboveMinbcssizeStayInByteCodes) {
    HandMadeIndex h;
    // At a minbcssize of 12, a 12-byte list is not above the limit, so even its 3-byte output is
    // ignored.
    h.il->minbcssize = 12;
    for (unsigned int i = 0; i < 3; ++i) h.output(i, Bytes(3, 0xEE));
    capture_output([&] { lay_out_stored_lists(h.il, h.records.data()); });
    EXPECT_EQ(h.il->usesLzma[0], 0u);
    EXPECT_EQ(Bytes(h.il->bcs, h.il->bcs + h.il->bcsSize), Bytes(36, 0x01));
}

TEST(StoredListLayoutDeathTest, RecordsThatDisagreeWithTheByteCodesEndTheBuild) {
    // The message is printed on stdout, and EXPECT_EXIT matches only stderr, hence the dup2. List
    // 1 claims 11 bytes while its offsets span 12.
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the message goes to stdout
            HandMadeIndex h;
            h.records[1].lenbcs = 11;
            lay_out_stored_lists(h.il, h.records.data());
        },
        ::testing::ExitedWithCode(1), "ilen does not coincide for term 1");
    // A 13-byte output is longer than the 12 byte codes it came from, and that ends the build.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            HandMadeIndex h;
            for (unsigned int i = 0; i < 3; ++i) h.output(i, Bytes(13, 0xEE));
            lay_out_stored_lists(h.il, h.records.data());
        },
        ::testing::ExitedWithCode(1), "LENBCS != LENLZMA");
}

}  // namespace
