// The ".il.rice" file: layout, round trips, and files that must not load.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "il_rice/il_rice.h"
#include "tests/il_rice/rice_test_support.h"

namespace {

const Lists kSmall = {{0, 1, 2, 5, 6, 10}, {}, {5}, {3, 4, 5, 6}};

int load_code(const std::string& base, void** handle) {
    int code = -1;
    capture_output([&] { code = load_il(const_cast<char*>(base.c_str()), handle); });
    return code;
}

TEST(IndexFile, FieldsInTheirOrder) {
    Index index = build_quietly(kSmall, 10);
    CapturedOutput o = capture_output([&] { save_il(index.get(), const_cast<char*>("small")); });
    EXPECT_EQ(o.err,
              "\nSaving structures to disk: small.*\n"
              "\tSaving Vector with lens for the list of each id: small.il.rice\n");
    const std::string bytes = read_bytes("small.il.rice");
    RiceFile f = parse_rice_file(bytes);
    EXPECT_EQ(f.maxPost, 11u);
    EXPECT_EQ(f.nlists, 4u);
    EXPECT_EQ(f.lenList, (std::vector<uint32_t>{6, 0, 1, 4}));
    EXPECT_EQ(f.sizeUncompressed, 12u * 4 + 4 * 11);
    EXPECT_EQ(f.gcsBits, 15u + 4 + 8);
    EXPECT_EQ(f.gcsSize, 1u);
    EXPECT_EQ(f.occs, (std::vector<uint32_t>{0, 15, 15, 19}));
    EXPECT_EQ(f.b_golomb[0], 1u);
    EXPECT_EQ(f.b_golomb[2], 2u);
    EXPECT_EQ(f.b_golomb[3], 1u);
    EXPECT_EQ(bytes.size(), 24u + 9 * 4 + 4 * 1);
    EXPECT_EQ(gcs_bits(f, 0, 32),
              "000100100000110"
              "1010"
              "11000010"
              "00000");
}

TEST(IndexFile, EmptyIndexIs24Bytes) {
    Index index = build_quietly({}, 7);
    save_quietly(index.get(), "empty");
    EXPECT_EQ(read_bytes("empty.il.rice").size(), 24u);
    Index loaded = load_quietly("empty");
    for (void* h : {index.get(), loaded.get()}) {
        unsigned maxlen = 1;
        unsigned long bytes = 0;
        maxSizePosting_il(h, &maxlen);
        EXPECT_EQ(maxlen, 0u);
        capture_output([&] { size_il(h, &bytes); });
        EXPECT_EQ(bytes, 108ul);
    }
}

TEST(IndexFile, SaveLoadSaveGivesTheSameFileAndAnswers) {
    Index built = build_quietly(kSmall, 10);
    save_quietly(built.get(), "first");
    Index loaded = load_quietly("first");
    save_quietly(loaded.get(), "second");
    EXPECT_EQ(read_bytes("first.il.rice"), read_bytes("second.il.rice"));
    for (unsigned id = 0; id < kSmall.size(); ++id)
        EXPECT_EQ(extract(loaded.get(), id), kSmall[id]);
    unsigned long a = 0, b = 0;
    capture_output([&] { size_il(built.get(), &a), size_il(loaded.get(), &b); });
    EXPECT_EQ(a, b);
    size_il_uncompressed(built.get(), &a);
    size_il_uncompressed(loaded.get(), &b);
    EXPECT_EQ(a, b);
}

TEST(IndexFile, LoadTracesThePath) {
    Index index = build_quietly(kSmall, 10);
    save_quietly(index.get(), "traced");
    void* handle = nullptr;
    CapturedOutput o = capture_output([&] { load_il(const_cast<char*>("traced"), &handle); });
    EXPECT_EQ(o.err, "\tLoading posting lists: traced.il.rice\n");
    free_il(handle);
}

// A good file cut short or changed so that its counts disagree with it.
class DamagedFile : public ::testing::Test {
protected:
    void SetUp() override {
        Index index = build_quietly(kSmall, 10);
        save_quietly(index.get(), "good");
        good_ = read_bytes("good.il.rice");
    }
    void expect_rejected(const std::string& bytes, const std::string& what) {
        write_bytes("damaged.il.rice", bytes);
        void* handle = reinterpret_cast<void*>(1);
        EXPECT_EQ(load_code("damaged", &handle), 25) << what;
        EXPECT_EQ(handle, nullptr) << what;
    }
    std::string with_u32(size_t offset, uint32_t value) {
        std::string bytes = good_;
        std::memcpy(&bytes[offset], &value, 4);
        return bytes;
    }
    std::string good_;  // 4 lists: lenList at 8, gcsBits at 32, gcsSize at 36, occs at 40, b at 56
};

TEST_F(DamagedFile, TruncatedAtAnyCutPointIsRejected) {
    for (size_t cut :
         {size_t{0}, size_t{3}, size_t{4}, size_t{7}, size_t{8}, size_t{20}, size_t{24}, size_t{35},
          size_t{40}, size_t{56}, size_t{59}, good_.size() - 1})
        expect_rejected(good_.substr(0, cut), "cut at " + std::to_string(cut));
}

TEST_F(DamagedFile, InconsistentCountsAreRejected) {
    expect_rejected(good_ + '\0', "one byte too many");
    expect_rejected(with_u32(4, 0xFFFFFFFFu), "huge nlists");
    expect_rejected(with_u32(4, 3), "one list fewer");
    expect_rejected(with_u32(32, 64), "gcsBits needing two words");
    expect_rejected(with_u32(36, 2), "gcsSize disagreeing with gcsBits");
    expect_rejected(with_u32(44, 40), "a list starting past the codes");
    expect_rejected(with_u32(48, 3), "lists out of order");
    expect_rejected(with_u32(8, 1000), "a list longer than the id range");
    std::string bad_parameter = good_;
    bad_parameter[56] = 32;
    expect_rejected(bad_parameter, "a parameter above 31");
}

TEST_F(DamagedFile, CodesThatDisagreeWithTheLengthsAreRejected) {
    // Every code bit set: unary parts run to the end of the codes.
    std::string ones = good_;
    std::memset(&ones[60], 0xFF, 4);
    expect_rejected(ones, "every code bit set");
    std::string zeros = good_;
    std::memset(&zeros[60], 0, 4);
    expect_rejected(zeros, "every code bit clear");
    expect_rejected(with_u32(16, 0), "sizeUncompressed disagreeing with the lengths");
}

// A one-list file: maxPost, nlists 1, lenList, sizeUncompressed (as the
// lengths give it), gcsBits, gcsSize, occs, b, then the gcs words.
std::string one_list_file(uint32_t maxPost, uint32_t length, uint32_t gcsBits, uint32_t occ,
                          uint8_t b, const std::vector<uint32_t>& gcs) {
    std::string f;
    auto u32 = [&](uint32_t v) { f.append(reinterpret_cast<const char*>(&v), 4); };
    u32(maxPost);
    u32(1);
    u32(length);
    const uint64_t size = 12 + 4ull * length;
    f.append(reinterpret_cast<const char*>(&size), 8);
    u32(gcsBits);
    u32(static_cast<uint32_t>(gcs.size()));
    u32(occ);
    f += static_cast<char>(b);
    for (uint32_t w : gcs) u32(w);
    return f;
}

// Inputs that once made loading or extraction read past the gcs or ask for
// gigabytes; each must be refused at load, reading only inside the file's
// arrays (the sanitizer build checks the reads).
TEST(DamagedCodes, MinimalFilesAreRefusedAtLoad) {
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        // A run pair whose first code starts one bit before the end of the
        // codes: the second code's window started 63 bits past them.
        {"run pair at the end of the codes", one_list_file(100, 2, 32, 31, 31, {0})},
        // 1.47 billion ids announced by 4 bytes of codes (and a maxPost that
        // allows them): extraction would have allocated 5.9 GB.
        {"huge length, few codes", one_list_file(0xFFFFFFFFu, 1470000000u, 32, 0, 3, {0x12345678})},
    };
    for (const auto& c : cases) {
        write_bytes("minimal.il.rice", c.file);
        void* handle = reinterpret_cast<void*>(1);
        EXPECT_EQ(load_code("minimal", &handle), 25) << c.what;
        EXPECT_EQ(handle, nullptr) << c.what;
    }
}

TEST(IndexFileDeathTest, MissingFileEndsTheProcessWithStatus1) {
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            void* handle;
            load_il(const_cast<char*>("no_such_index"), &handle);
        },
        ::testing::ExitedWithCode(1), "Cannot open file no_such_index.il.rice\n");
}

TEST(IndexFileDeathTest, UncreatableFileEndsTheProcessWithStatus1) {
    Index index = build_quietly(kSmall, 10);
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            save_il(index.get(), const_cast<char*>("no_such_dir/index"));
        },
        ::testing::ExitedWithCode(1), "Cannot open file no_such_dir/index.il.rice\n");
}

TEST(IndexFileDeathTest, ShortWriteReturns21AndLeavesNoFile) {
    Index index = build_quietly(kSmall, 10);
    // The file size limit makes the writes come short; the exit status
    // carries save_il's code out of the child.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = 30;
            setrlimit(RLIMIT_FSIZE, &limit);
            const int code = save_il(index.get(), const_cast<char*>("short"));
            std::exit(access("short.il.rice", F_OK) == 0 ? 100 : code);
        },
        ::testing::ExitedWithCode(21), "");
}

}  // namespace
