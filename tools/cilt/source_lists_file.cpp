/*
 * Reads a whole source-lists file into memory, checks its layout and records where each list
 * starts and how many documents there are. The checks run in order: file size, whole 32-bit words,
 * the two header words, the list count against the words present, then each list's bounds and
 * order, and finally that no words are left over. Writing puts the array out unchanged.
 */
#include "tools/cilt/source_lists_file.h"

#include <cstdio>
#include <fstream>

#include "tools/cilt/failure.h"

namespace cilt {

SourceLists read_source_lists(const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) fail_file_errno(file, "cannot open the source lists");
    // Opening at the end (ios::ate) makes tellg the file size. The seekg(0) below rewinds before
    // the read.
    const std::streamoff bytes = in.tellg();
    if (bytes <= 0) fail_file(file, "empty file, not a source-lists file");
    if (bytes % 4 != 0)
        fail_file(file, "not a source-lists file: " + std::to_string(bytes) + " bytes is not a whole number of 32-bit words");
    if (bytes < 8) fail_file(file, "truncated source lists: shorter than the two header words");
    SourceLists s;
    s.words.resize(static_cast<size_t>(bytes / 4));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(s.words.data()), bytes)) fail_file_errno(file, "read error");

    const size_t W = s.words.size();
    const uint32_t lists = s.words[0];
    // Each list needs at least its length word. Example: W=10 allows at most 8 lists.
    if (lists > W - 2)
        fail_file(file, "not a source-lists file or truncated: it declares " + std::to_string(lists) +
                            " lists but holds " + std::to_string(W - 2) + " words after its header");
    s.offsets.reserve(lists);
    uint64_t largest = s.words[1];
    size_t p = 2;
    for (uint32_t id = 0; id < lists; ++id) {
        if (p >= W)
            fail_file(file, "truncated source lists: the file ends before list " + std::to_string(id) + " of " +
                                std::to_string(lists));
        const uint32_t n = s.words[p];
        // The bound is written as W - p - 1, which cannot underflow because p < W here.
        if (n > W - p - 1)
            fail_file(file, "truncated source lists: list " + std::to_string(id) + " declares " + std::to_string(n) +
                                " ids but only " + std::to_string(W - p - 1) + " words remain");
        s.offsets.push_back(p);
        const uint32_t* ids = s.words.data() + p + 1;
        for (uint32_t k = 1; k < n; ++k)
            if (ids[k] <= ids[k - 1])
                fail_file(file, "list " + std::to_string(id) + " is not strictly increasing at position " +
                                    std::to_string(k));
        // largest starts from the declared header word, so documents is one more than the larger
        // of that word and the largest id. Example: a header of 9 with ids up to 12 gives 13.
        if (n > 0 && ids[n - 1] > largest) largest = ids[n - 1];
        p += n + 1;
    }
    // p must land exactly on W, so trailing words are rejected.
    if (p != W)
        fail_file(file, "not a source-lists file: " + std::to_string(W - p) + " words follow the last of its " +
                            std::to_string(lists) + " lists");
    s.documents = largest + 1;
    return s;
}

void write_source_lists(const std::string& file, const std::vector<uint32_t>& words) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) fail_file_errno(file, "cannot create");
    // Words are written in host byte order. Checking fclose too catches errors in the buffered
    // part of the write.
    const size_t done = std::fwrite(words.data(), 4, words.size(), f);
    if (std::fclose(f) != 0 || done != words.size()) fail_file_errno(file, "write error");
}

}  // namespace cilt
