// save_index and load_index: the ".sa" file and every way loading can fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/sa_index/text_index.h"

namespace {

void write_file(const std::string& name, const std::string& contents) {
    std::ofstream(name, std::ios::binary) << contents;
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string le64(unsigned long value) {
    std::string bytes;
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

std::string sa_file(const std::vector<unsigned long>& header_and_entries) {
    std::string bytes;
    for (unsigned long v : header_and_entries) bytes += le64(v);
    return bytes;
}

TEST(SaveIndex, WritesLengthThenSuffixArrayLittleEndian) {
    TextIndex index("banana");
    ASSERT_EQ(save_index(index.handle(), "banana_text"), 0);
    EXPECT_EQ(read_file("banana_text.sa"), sa_file({6, 5, 3, 1, 0, 4, 2}));
}

TEST(LoadIndex, RoundTripOwnsItsText) {
    for (const std::string& text : {std::string("abracadabra\0\xff", 13), std::string()}) {
        write_file("round_trip", text);
        {
            TextIndex built(text);
            ASSERT_EQ(save_index(built.handle(), "round_trip"), 0);
        }
        void* index = nullptr;
        ASSERT_EQ(load_index("round_trip", &index), 0);
        const auto& record = *static_cast<sa_index_t*>(index);
        EXPECT_EQ(record.ownText, 1);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(record.text), record.n), text);
        if (!text.empty()) {
            EXPECT_EQ(locate_of(index, "abra"), (std::vector<unsigned long>{7, 0}));
            EXPECT_EQ(extract_of(index, 4, 6), "cad");
        }
        EXPECT_EQ(count_of(index, "").numocc, text.size());
        free_index(index);
    }
}

struct LoadCase {
    const char* what;
    std::optional<std::string> sa;    // contents of "case.sa"; none: no such file
    std::optional<std::string> text;  // contents of "case"; none: no such file
    int code;
};

TEST(LoadIndex, BadFilesAreRefused) {
    const std::string abc = sa_file({3, 0, 1, 2});
    const std::vector<LoadCase> cases = {
        {"no .sa file", std::nullopt, "abc", 23},
        {"no text file", abc, std::nullopt, 24},
        {"empty .sa file", "", "abc", 25},
        {"n cut short", std::string("\x03\0\0", 3), "abc", 25},
        {"entries cut short", sa_file({3, 0, 1}), "abc", 25},
        {"n far beyond the file", sa_file({1UL << 60, 0}), "abc", 25},
        {"entry outside the text", sa_file({3, 0, 1, 3}), "abc", 25},
        // Entries below n that are not a permutation: later displays would
        // run past the text.
        {"entry twice", sa_file({3, 2, 2, 0}), "abc", 25},
        {"text shorter than n", abc, "ab", 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("case");
        std::remove("case.sa");
        if (c.sa) write_file("case.sa", *c.sa);
        if (c.text) write_file("case", *c.text);
        void* index = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(load_index("case", &index), c.code);
        EXPECT_EQ(index, reinterpret_cast<void*>(0x1));
    }
}

// The text file's length is not compared with n, and exactly n entries
// are read: a longer text and bytes after the entries still load.
TEST(LoadIndex, ALongerTextAndTrailingBytesLoad) {
    const struct {
        const char* what;
        std::string sa, text;
    } cases[] = {
        {"text longer than n", sa_file({3, 2, 1, 0}), "cba and more"},
        {"bytes after the entries", sa_file({3, 2, 1, 0, 7}) + "xyz", "cba"},
        {"empty index beside a text", sa_file({0}), "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("case.sa", c.sa);
        write_file("case", c.text);
        void* index = nullptr;
        ASSERT_EQ(load_index("case", &index), 0);
        const auto& record = *static_cast<sa_index_t*>(index);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(record.text), record.n),
                  c.text.substr(0, record.n));
        if (record.n == 3) {
            EXPECT_EQ(locate_of(index, "b"), (std::vector<unsigned long>{1}));
        }
        free_index(index);
    }
}

TEST(SaveIndex, ReportsFilesItCannotWrite) {
    TextIndex small("abc");
    EXPECT_EQ(save_index(small.handle(), "no_such_dir/abc"), 20);

    // A full device takes nothing: a large array fails while writing, a small
    // one, still buffered, when the file is closed.  Either way no file is
    // left behind under the index's name.
    TextIndex large(std::string(100000, 'a'));
    const struct {
        TextIndex* index;
        int code;
    } cases[] = {{&large, 21}, {&small, 22}};
    for (const auto& c : cases) {
        std::remove("full.sa");
        ASSERT_EQ(symlink("/dev/full", "full.sa"), 0);
        EXPECT_EQ(save_index(c.index->handle(), "full"), c.code);
        EXPECT_NE(access("full.sa", F_OK), 0);
    }
    std::remove("full.sa");
}

}  // namespace
