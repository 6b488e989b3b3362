// build_index options, sizes and the error table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/sa_index/text_index.h"

namespace {

// Heap copy with one spare byte past the text, left unset; the test frees it with std::free unless
// free_text was given.
unsigned char* malloc_copy(const std::string& text) {
    auto* block = static_cast<unsigned char*>(std::malloc(text.size() + 1));
    std::memcpy(block, text.data(), text.size());
    return block;
}

struct OptionsCase {
    const char* options;
    bool copies;
};

TEST(BuildIndex, OptionsChooseWhoOwnsTheText) {
    // By these rows, tokens are split by spaces or semicolons and anything after = is ignored. A
    // keyword must also match whole and in lower case.
    const std::vector<OptionsCase> cases = {
        {nullptr, false},
        {"", false},
        {"copy_text", true},
        {" ;copy_text= ", true},
        {"copy_text=1", true},       // other tokens are ignored
        {"copy_textx", false},       // keywords are whole tokens
        {"COPY_TEXT", false},
        {"copy_text;free_text", true},
        {"free_text copy_text", true},
    };
    const std::string text = "mississippi";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options ? c.options : "(null)");
        unsigned char* caller = malloc_copy(text);
        void* index = nullptr;
        ASSERT_EQ(build_index(caller, text.size(), c.options, &index), 0);
        const auto& record = *static_cast<sa_index_t*>(index);
        EXPECT_EQ(record.ownText, c.copies ? 1 : 0);
        // With copy_text the record points at its own copy; otherwise it keeps the caller's
        // pointer.
        EXPECT_EQ(record.text == caller, !c.copies);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(record.text), record.n), text);
        EXPECT_EQ(locate_of(index, "ssi").size(), 2u);
        free_index(index);
        // "free_text" has released the caller's text; otherwise it is ours to free.
        if (!c.options || !std::strstr(c.options, "free_text")) std::free(caller);
    }
}

TEST(BuildIndex, FreeTextWithoutCopyBuildsNothing) {
    // Neither "copy" nor "free_text=copy" counts as copy_text, so each of these returns 5.
    for (const char* options : {"free_text", "free_text=copy", "copy free_text"}) {
        unsigned char* caller = malloc_copy("abc");
        // The sentinel 0x1 shows that a failed build leaves the output handle untouched.
        void* index = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(build_index(caller, 3, options, &index), 5) << options;
        EXPECT_EQ(index, reinterpret_cast<void*>(0x1));
        EXPECT_EQ(caller[0], 'a');  // still the caller's
        std::free(caller);
    }
}

TEST(BuildIndex, LengthBeyondMemoryIsOutOfMemory) {
#ifdef CILT_SANITIZED
    GTEST_SKIP() << "exhausts memory on purpose, which the sanitizer reports as a fault";
#endif
    // Neither the copy nor the suffix array of 2^62 bytes can be had; the
    // text is never read that far because allocation comes first.
    unsigned char text[] = "abc";
    for (const char* options : {static_cast<const char*>(nullptr), "copy_text"}) {
        void* index = reinterpret_cast<void*>(0x1);
        // Code 1 is "Out of memory" in the message table below.
        EXPECT_EQ(build_index(text, 1UL << 62, options, &index), 1);
        EXPECT_EQ(index, reinterpret_cast<void*>(0x1));
    }
}

TEST(BuildIndex, SuffixArrayIsInSuffixOrder) {
    TextIndex index("mississippi");
    // E.g. 10 is the suffix i, 7 is ippi, 0 is mississippi, and 2, ssissippi, comes last.
    const std::vector<unsigned long> expected = {10, 7, 4, 1, 0, 9, 8, 6, 3, 5, 2};
    EXPECT_EQ(std::vector<unsigned long>(index.record().sa, index.record().sa + 11), expected);
}

TEST(BuildIndex, SizesAreNineBytesPerTextBytePlusTheRecord) {
    for (const std::string text : {"", "a", "mississippi"}) {
        TextIndex index(text);
        // length starts at 7, so the later check proves that get_length overwrote it.
        unsigned long size = 0, length = 7;
        // E.g. mississippi gives 9 * 11 + 32 = 131 bytes, and the empty text gives 32.
        const unsigned long expected = 9 * text.size() + 32;
        EXPECT_EQ(index_size(index.handle(), &size), 0);
        EXPECT_EQ(size, expected);
        EXPECT_EQ(index_size_count(index.handle(), &size), 0);
        EXPECT_EQ(size, expected);
        EXPECT_EQ(index_size_locate(index.handle(), &size), 0);
        EXPECT_EQ(size, expected);
        EXPECT_EQ(get_length(index.handle(), &length), 0);
        EXPECT_EQ(length, text.size());
    }
}

TEST(ErrorIndex, EveryCodeHasItsMessage) {
    const std::vector<std::pair<int, std::string>> table = {
        {0, "No error"},
        {1, "Out of memory"},
        {2, "The text must end with a \\0"},
        {5, "You can't free the text if you don't copy it"},
        {20, "Cannot create files"},
        {21, "Error writing the index"},
        {22, "Error writing the index"},
        {23, "Cannot open index; break"},
        {24, "Cannot open text; break"},
        {25, "Error reading the index"},
        {26, "Error reading the index"},
        {27, "Error reading the text"},
        {28, "Error reading the text"},
        {99, "Not implemented"},
    };
    for (const auto& [code, message] : table) EXPECT_EQ(error_index(code), message) << code;
    // Negative codes, gaps between listed codes and values past 99 all give the same text.
    for (int code : {-1, 3, 4, 19, 29, 30, 40, 98, 100, 1 << 30})
        EXPECT_STREQ(error_index(code), "Unknown error") << code;
}

}  // namespace
