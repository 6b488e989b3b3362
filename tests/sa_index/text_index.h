// A test handle over an index of a std::string, and query helpers that turn
// the C results into standard containers.
#ifndef TESTS_SA_INDEX_TEXT_INDEX_H
#define TESTS_SA_INDEX_TEXT_INDEX_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "sa_index/SAu.h"
#include "tests/support/capture_output.h"

inline const unsigned char* bytes_of(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Builds without "copy_text", so the string is kept alive beside the index.
class TextIndex {
public:
    // The string is moved into text_ before build_index runs, so the index is built over the
    // member's own buffer, which lives exactly as long as this object. The options argument is
    // null, so the index does not copy the text. A nonzero build code fails the test, but the
    // object is still constructed.
    explicit TextIndex(std::string text) : text_(std::move(text)) {
        const int code = build_index(reinterpret_cast<unsigned char*>(text_.data()),
                                     text_.size(), nullptr, &handle_);
        EXPECT_EQ(code, 0);
    }
    // Copies are deleted so that two objects can never free the same handle.
    TextIndex(const TextIndex&) = delete;
    TextIndex& operator=(const TextIndex&) = delete;
    // Members are destroyed after this body runs, so text_ is still alive while free_index
    // releases the index that points into it.
    ~TextIndex() { free_index(handle_); }

    void* handle() const { return handle_; }
    // Casts the opaque handle to the index record; this is only meaningful after a build that
    // returned 0.
    const sa_index_t& record() const { return *static_cast<const sa_index_t*>(handle_); }

private:
    std::string text_;
    void* handle_ = nullptr;
};

struct CountResult {
    unsigned long numocc;
    std::string printed;
};

inline CountResult count_of(void* index, const std::string& pattern) {
    CountResult result{};
    // The pattern is passed as a pointer and a length, so an empty pattern or embedded zero bytes
    // reach count unchanged; whatever count prints to standard output is kept in printed.
    result.printed = capture_output([&] {
        EXPECT_EQ(count(index, bytes_of(pattern), pattern.size(), &result.numocc), 0);
    }).out;
    return result;
}

inline std::vector<unsigned long> locate_of(void* index, const std::string& pattern) {
    unsigned long* occ = nullptr;
    // numocc starts at 7 rather than 0, so a zero count only appears if locate writes it. With no
    // occurrences, occ must also come back null.
    unsigned long numocc = 7;
    EXPECT_EQ(locate(index, bytes_of(pattern), pattern.size(), &occ, &numocc), 0);
    if (numocc == 0) {
        EXPECT_EQ(occ, nullptr);
    }
    // The positions are copied before the array is released with std::free, so locate must
    // allocate it with malloc.
    std::vector<unsigned long> positions(occ, occ + numocc);
    std::free(occ);
    return positions;
}

inline std::string extract_of(void* index, unsigned long from, unsigned long to) {
    unsigned char* snippet = nullptr;
    // As in locate_of, length is seeded with 7 so that an empty snippet has to be reported by
    // extract itself.
    unsigned long length = 7;
    EXPECT_EQ(extract(index, from, to, &snippet, &length), 0);
    if (length == 0) {
        EXPECT_EQ(snippet, nullptr);
    }
    std::string text(reinterpret_cast<char*>(snippet), length);
    std::free(snippet);
    return text;
}

// The snippets of display, each cut to its length.
inline std::vector<std::string> display_of(void* index, const std::string& pattern,
                                           unsigned long numc) {
    unsigned long numocc = 7;
    unsigned char* snippets = nullptr;
    unsigned long* lengths = nullptr;
    EXPECT_EQ(display(index, bytes_of(pattern), pattern.size(), numc, &numocc, &snippets,
                      &lengths), 0);
    std::vector<std::string> result;
    // All snippets share one buffer, each given the pattern length plus numc bytes on both sides.
    // For example, pattern "ab" with numc 3 gives a stride of 8: snippet j starts at byte 8*j and
    // uses lengths[j] of those bytes.
    const unsigned long stride = pattern.size() + 2 * numc;
    for (unsigned long j = 0; j < numocc; ++j) {
        EXPECT_LE(lengths[j], stride);
        result.emplace_back(reinterpret_cast<char*>(snippets) + j * stride, lengths[j]);
    }
    std::free(snippets);
    std::free(lengths);
    return result;
}

#endif
