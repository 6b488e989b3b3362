// Loading damaged files, saving where it cannot, and build_il's handling of
// parameters and rejected sources (none of which forks).
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "il_vbyte_lzma/il_vbyte_lzma.h"
#include "tests/il_vbyte_lzma/fixtures.h"

namespace {

using Bytes = std::string;

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

unsigned int get_u32(const Bytes& f, size_t at) {
    unsigned int v;
    std::memcpy(&v, f.data() + at, 4);
    return v;
}

void set_u32(Bytes& f, size_t at, unsigned int v) { std::memcpy(&f[at], &v, 4); }

TEST(LoadIndexDeathTest, AMissingFileEndsTheProcessWithStatus1) {
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the message goes to stdout; the death test matches stderr
            void* index;
            load_il(const_cast<char*>("nowhere"), &index);
        },
        ::testing::ExitedWithCode(1), "Cannot open file nowhere.il.vbyte.lzma");
}

// One list of 2^30 ids in LZMA form whose header announces 2^30 bytes of
// byte codes; every size agrees (4 * 2^30 wraps to 0).
Bytes list_of_2_to_the_30_ids() {
    Bytes f(4 * 6, '\0');
    const unsigned int words[] = {1, 1u << 30, 8, 10, 0, 10};
    for (unsigned int k = 0; k < 6; ++k) set_u32(f, 4 * k, words[k]);
    Bytes form(10, '\x11');
    set_u32(form, 0, 1u << 30);
    form[4] = 0x5D;
    Bytes usesLzma(4, '\0');
    set_u32(usesLzma, 0, 1);
    return f + form + usesLzma;
}

// One list of 200 million ids whose 10-byte LZMA
// form announces 200 million bytes of byte codes; every size agrees, so it
// loads, but the form holds no such codes.
Bytes list_with_an_empty_promise() {
    const unsigned int len = 200000000;
    Bytes f(4 * 6, '\0');
    const unsigned int words[] = {1, len, 8 + 4 * len, 10, 0, 10};
    for (unsigned int k = 0; k < 6; ++k) set_u32(f, 4 * k, words[k]);
    Bytes form(10, '\x11');
    set_u32(form, 0, len);
    form[4] = 0x5D;
    Bytes usesLzma(4, '\0');
    set_u32(usesLzma, 0, 1);
    return f + form + usesLzma;
}

// Extracts list 0 of "promise" with the address space limited to what the
// process has plus 256 MiB; exits 0 when that needs no block sized by the
// announced length.
void extract_under_a_memory_limit() {
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const rlim_t bytes = pages * sysconf(_SC_PAGESIZE) + (256ul << 20);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    void* index = nullptr;
    unsigned int* list = nullptr;
    unsigned int n = 7;
    capture_output([&] {
        if (load_il(const_cast<char*>("promise"), &index) != 0) _exit(3);
        extractList_il(index, 0, &list, &n);
    });
    _exit(n == 0 ? 0 : 2);
}

TEST(LoadIndexDeathTest, ExtractionAllocatesForTheIdsTheCodesHoldNotForTheirLength) {
#ifdef CILT_SANITIZED
    GTEST_SKIP() << "limits the address space, which the sanitizer's shadow memory needs";
#endif
    write_file("promise.il.vbyte.lzma", list_with_an_empty_promise());
    EXPECT_EXIT(extract_under_a_memory_limit(), ::testing::ExitedWithCode(0), "");
}

TEST(LoadIndex, ShortOrInconsistentFilesGiveCode25AndNoHandle) {
    fixtures();  // the main index is saved as "main"
    const Bytes good = read_text("main.il.vbyte.lzma");
    const t_il* il = static_cast<const t_il*>(fixtures().built);
    const unsigned int n = il->nlists;
    const size_t lenAt = 4, sizeAt = 4 + 4 * n, bcsSizeAt = 8 + 4 * n, posAt = 12 + 4 * n;
    const size_t wordsAt = 16 + 8 * n + il->bcsSize;
    const MainCollection& c = fixtures().main;
    unsigned int lzmaId = 0;
    while (!shouldUseLZMA(const_cast<t_il*>(il), lzmaId)) ++lzmaId;
    // Flips list id's bit in usesLzma.
    auto flip_lzma_bit = [&](Bytes& f, unsigned int id) { f[wordsAt + id / 8] ^= char(1 << id % 8); };
    auto changed = [&](auto change) {
        Bytes f = good;
        change(f);
        return f;
    };
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"empty", ""},
        {"three bytes", good.substr(0, 3)},
        {"cut in lenList", good.substr(0, 20)},
        {"last byte missing", good.substr(0, good.size() - 1)},
        {"one byte too many", good + "x"},
        {"huge list count", changed([&](Bytes& f) { set_u32(f, 0, 0xFFFFFFF0u); })},
        {"bcsSize off", changed([&](Bytes& f) { set_u32(f, bcsSizeAt, get_u32(f, bcsSizeAt) + 1); })},
        {"sizeUncompressed off", changed([&](Bytes& f) { set_u32(f, sizeAt, get_u32(f, sizeAt) + 4); })},
        {"bcpos[0] not 0", changed([&](Bytes& f) { set_u32(f, posAt, 1); })},
        {"bcpos decreasing",
         changed([&](Bytes& f) { set_u32(f, posAt + 4 * 2, get_u32(f, posAt + 4 * 3) + 1); })},
        {"lenList off by one (sizes kept consistent)", changed([&](Bytes& f) {
             set_u32(f, lenAt + 4 * c.id300, 2);
             set_u32(f, sizeAt, get_u32(f, sizeAt) + 4);
         })},
        {"plain list marked as LZMA", changed([&](Bytes& f) { flip_lzma_bit(f, c.tenBytes); })},
        {"LZMA list marked plain", changed([&](Bytes& f) { flip_lzma_bit(f, lzmaId); })},
        {"list too long for a 32-bit block", list_of_2_to_the_30_ids()},
    };
    for (const auto& k : cases) {
        write_file("damaged.il.vbyte.lzma", k.file);
        void* index = &index;
        int code = 0;
        capture_output([&] { code = load_il(const_cast<char*>("damaged"), &index); });
        EXPECT_EQ(code, 25) << k.what;
        EXPECT_EQ(index, nullptr) << k.what;
    }
}

TEST(SaveIndexDeathTest, AFileThatCannotBeCreatedEndsTheProcess) {
    void* index = fixtures().loaded;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            save_il(index, const_cast<char*>("no/such/folder/x"));
        },
        ::testing::ExitedWithCode(1), "Cannot open file no/such/folder/x.il.vbyte.lzma");
}

// save_il's code when files may hold no more than `bytes` bytes (a full
// disk), or 100 when a file of the index is left behind.
int save_into_small_files(void* index, rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit small{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &small);
    int code = -1;
    capture_output([&] { code = save_il(index, const_cast<char*>("toolarge")); });
    if (access("toolarge.il.vbyte.lzma", F_OK) == 0 || access("toolarge.bcs", F_OK) == 0) return 100;
    return code;
}

TEST(SaveIndexDeathTest, AShortWriteGivesCode21AndLeavesNoFile) {
    void* index = fixtures().loaded;
    // The main file (which holds the byte codes too) saved whole.
    capture_output([&] { ASSERT_EQ(save_il(index, const_cast<char*>("whole")), 0); });
    struct stat whole;
    ASSERT_EQ(stat("whole.il.vbyte.lzma", &whole), 0);
    const struct {
        const char* what;
        rlim_t limit;
    } cases[] = {
        {"cut in the header", 100},
        {"cut one byte before its end", static_cast<rlim_t>(whole.st_size - 1)},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(_exit(save_into_small_files(index, c.limit)), ::testing::ExitedWithCode(21), "")
            << c.what;
}

TEST(BuildParameters, AreReadAndPrintedBeforeTheSource) {
    const struct {
        const char* params;
        const char* line;
    } cases[] = {
        {nullptr, "filename = unnamed, path2lzmaencoder=, minbcssize = 10"},
        {"minbcssize", "filename = unnamed, path2lzmaencoder=, minbcssize = 10"},
        {"x filename=a;; path2lzmaencoder /bin/enc minbcssize = 25",
         "filename = a, path2lzmaencoder=/bin/enc, minbcssize = 25"},
        {"minbcssize=-1 minbcssize 7", "minbcssize = 7"},
        {"minbcssize=-1", "minbcssize = -1"},
    };
    for (const auto& c : cases) {
        // A one-word source is rejected right after the parameters.
        unsigned int* source = static_cast<unsigned int*>(Malloc(4));
        void* index = &index;
        int code = 0;
        const auto text = capture_output([&] {
            code = build_il(source, 1, const_cast<char*>(c.params), &index);
        });
        EXPECT_EQ(code, 1);
        EXPECT_NE(text.out.find(c.line), std::string::npos) << text.out;
    }
}

TEST(BuildSource, ARejectedSourceGivesItsCodeAndNoHandle) {
    const struct {
        std::vector<unsigned int> words;
        int code;
    } cases[] = {
        {{3}, 1},
        {{1, 10, 2, 4}, 31},        // the list claims more ids than there are
        {{1, 10, 1, 4, 5}, 31},     // a word left over
        {{1, 10, 3, 4, 4, 9}, 30},  // a duplicated id
        {{1, 10, 3, 9, 4, 12}, 30}, // ids out of order
        {{1, 10, 1, 0xFFFFFFFFu}, 30},  // an id with no internal value
    };
    for (const auto& c : cases) {
        auto* source = static_cast<unsigned int*>(Malloc(4 * c.words.size()));
        std::copy(c.words.begin(), c.words.end(), source);
        void* index = &index;
        int code = 0;
        const auto text = capture_output([&] {
            code = build_il(source, c.words.size(), nullptr, &index);
        });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(index, nullptr);
        EXPECT_NE(text.err.find("\n paso 1 "), std::string::npos);
        EXPECT_EQ(text.err.find("\n paso 2 "), std::string::npos);
    }
}

TEST(ShowParameters, DescribesTheBuildParameters) {
    EXPECT_STREQ(showParameters_il(), "lzmaEncoderPath=path2lzmaEncoder; minbcssize=10");
    EXPECT_STREQ(error_il(25), "Error reading the index");
}

}  // namespace
