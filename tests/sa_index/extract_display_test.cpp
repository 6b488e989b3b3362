// extract and display: clipping at the text's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/sa_index/text_index.h"

namespace {

struct ExtractCase {
    unsigned long from, to;
    std::string expected;
};

TEST(Extract, ClipsToTheText) {
    const std::vector<ExtractCase> cases = {
        {0, 9, "0123456789"}, {3, 5, "345"}, {7, 7, "7"},
        {5, 100, "56789"},          // to beyond the text becomes n - 1
        {0, 0UL - 1, "0123456789"},
        {6, 5, ""},                 // from > to: nothing
        {10, 12, ""}, {12, 100, ""},  // starts after the text
    };
    TextIndex index("0123456789");
    for (const auto& c : cases)
        EXPECT_EQ(extract_of(index.handle(), c.from, c.to), c.expected) << c.from << ".." << c.to;
}

TEST(Extract, EmptyTextGivesNothing) {
    TextIndex index("");
    EXPECT_EQ(extract_of(index.handle(), 0, 0), "");
    EXPECT_EQ(extract_of(index.handle(), 0, 5), "");
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

struct DisplayCase {
    std::string pattern;
    unsigned long numc;
    std::vector<std::string> snippets;  // in any order
};

TEST(Display, ContextIsCutAtTheEdges) {
    const std::vector<DisplayCase> cases = {
        {"ab", 0, {"ab", "ab", "ab"}},  // numc = 0: exactly the pattern
        {"ab", 1, {"abx", "xabx", "xab"}},  // first and last cut by one byte
        {"ab", 3, {"abxab", "abxabxab", "abxab"}},
        {"x", 100, {"abxabxab", "abxabxab"}},  // whole text on both sides
        {"abxabxab", 2, {"abxabxab"}},
        {"", 0, {"", "", "", "", "", "", "", ""}},  // zero-width slots
        {"", 1, {"a", "ab", "bx", "xa", "ab", "bx", "xa", "ab"}},
        {"q", 2, {}},
    };
    TextIndex index("abxabxab");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern + " numc " + std::to_string(c.numc));
        EXPECT_EQ(sorted(display_of(index.handle(), c.pattern, c.numc)), sorted(c.snippets));
    }
}

TEST(Display, NoOccurrenceGivesNullBuffers) {
    TextIndex index("abc");
    unsigned long numocc = 7;
    unsigned char* snippets = reinterpret_cast<unsigned char*>(&numocc);
    unsigned long* lengths = &numocc;
    const unsigned char pattern[] = "z";
    EXPECT_EQ(display(index.handle(), pattern, 1, 2, &numocc, &snippets, &lengths), 0);
    EXPECT_EQ(numocc, 0u);
    EXPECT_EQ(snippets, nullptr);
    EXPECT_EQ(lengths, nullptr);
}

TEST(Display, ContextTooLargeToHoldIsOutOfMemory) {
    TextIndex index("aaaa");
    unsigned long numocc = 0;
    unsigned char* snippets = nullptr;
    unsigned long* lengths = nullptr;
    const unsigned char pattern[] = "a";
    EXPECT_EQ(display(index.handle(), pattern, 1, 0UL - 1, &numocc, &snippets, &lengths), 1);
    EXPECT_EQ(display(index.handle(), pattern, 1, 1UL << 61, &numocc, &snippets, &lengths), 1);
    EXPECT_EQ(snippets, nullptr);
}


// A record whose suffix array is not one (what a damaged file held before
// load_index checked it): display must still copy only bytes of the text.
TEST(Display, StaysInsideTheTextWhateverTheSuffixArraySays) {
    unsigned char text[] = {'a', 'b', 'c'};
    unsigned long sa[] = {2, 2, 2};
    sa_index_t record{sa, text, 3, 0};
    unsigned long occs = 0, *lengths = nullptr;
    unsigned char* snippets = nullptr;
    const unsigned char pattern[] = {'c', 'c'};
    ASSERT_EQ(display(&record, pattern, 1, 4, &occs, &snippets, &lengths), 0);
    for (unsigned long j = 0; j < occs; ++j) EXPECT_LE(lengths[j], 3u);
    free(snippets);
    free(lengths);
    ASSERT_EQ(display(&record, pattern, 2, 0, &occs, &snippets, &lengths), 0);
    free(snippets);
    free(lengths);
}

}  // namespace
