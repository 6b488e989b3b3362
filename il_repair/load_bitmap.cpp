// Loading the lists kept as bitmaps, and the bit vector that tells which
// lists they are.  The file is read with unbuffered reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "il_repair/RepairPost.h"
#include "il_repair/index_file.h"

namespace {

// Reads exactly `bytes` bytes, going on after short reads; false at the end
// of the file or on an error.
bool readAll(int fd, void* into, uint64_t bytes) {
    auto* at = static_cast<char*>(into);
    while (bytes > 0) {
        const size_t chunk = bytes < (1u << 30) ? static_cast<size_t>(bytes) : (1u << 30);
        const ssize_t got = ::read(fd, at, chunk);
        if (got <= 0) return false;
        at += got;
        bytes -= static_cast<uint64_t>(got);
    }
    return true;
}

}  // namespace

void RepairPost::load_bitmap(char* base) {
    // The base name with "." and "bitmappost" appended.
    std::string name(base);
    name += ".";
    name += "bitmappost";

    std::fprintf(stderr, "\nLoading  bitmap-type postings: %s\n", name.c_str());
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) repair_files::failOnStdout("Cannot open file " + name + "\n");
    std::printf("\n file %s opened sucessfully", name.c_str());
    auto fail = [&](const std::string& reason) {
        ::close(fd);
        repair_files::fail(name, reason);
    };

    unsigned int header[4];
    if (!readAll(fd, header, sizeof header)) fail("the file ends inside its header");
    BitmapPostings& b = *bitmapPostings;
    b.bitmapLenListThreshold = header[0];
    b.bitsPerBitmap = header[1];
    b.wordsPerBitmap = header[2];
    b.numBitmaps = header[3];
    std::printf("\n read: [%d][%d][%d][%d]", b.bitmapLenListThreshold, b.bitsPerBitmap,
                b.wordsPerBitmap, b.numBitmaps);
    std::fflush(stderr);

    unsigned int expected = 0;
    for (unsigned int L = 1; L <= nodes; ++L)
        if (shouldUseBitmap(L)) ++expected;
    if (b.numBitmaps != expected)
        fail("it holds " + std::to_string(b.numBitmaps) + " bitmaps for " +
             std::to_string(expected) + " lists longer than the threshold");
    if (b.numBitmaps > 0 && b.wordsPerBitmap == 0) fail("wordsPerBitmap is 0");
    if (static_cast<uint64_t>(b.bitsPerBitmap) > static_cast<uint64_t>(b.wordsPerBitmap) * 32)
        fail("bitsPerBitmap exceeds the bits of wordsPerBitmap words");
    const uint64_t words = static_cast<uint64_t>(b.numBitmaps) * b.wordsPerBitmap;
    struct stat info;
    if (fstat(fd, &info) != 0 || static_cast<uint64_t>(info.st_size) != sizeof header + words * 4)
        fail("its size does not match " + std::to_string(b.numBitmaps) + " bitmaps of " +
             std::to_string(b.wordsPerBitmap) + " words");
    // Indexed by rank * wordsPerBitmap in 32-bit arithmetic.
    if (words > UINT32_MAX / 32) fail("the bitmaps are too large");

    if (b.numBitmaps > 0 && words > 0) {
        b.bitmaps = new unsigned int[words];
        b.bitmaps[words - 1] = 0;
        if (!readAll(fd, b.bitmaps, words * 4)) fail("the file ends inside the bitmaps");
    }

    // Bit L + 1 marks list L as a bitmap.
    const unsigned int n = nodes + 2;
    auto* marks = new unsigned int[n / 32 + 1]();
    for (unsigned int L = 1; L <= nodes; ++L)
        if (shouldUseBitmap(L)) marks[(L + 1) / 32] |= 1u << ((L + 1) % 32);
    bitmapListsRank = new BitRankW32Int(marks, n, true, 20);

    // Each bitmap holds exactly its list's documents, and never bit 0
    // (which would stand for document -1).
    unsigned int index = 0;
    for (unsigned int L = 1; L <= nodes; ++L) {
        if (!shouldUseBitmap(L)) continue;
        const unsigned int* map = b.bitmaps + static_cast<uint64_t>(index++) * b.wordsPerBitmap;
        if (map[0] & 1u) fail("the bitmap of list " + std::to_string(L) + " sets bit 0");
        uint64_t set = 0;
        const unsigned int whole = b.bitsPerBitmap / 32;
        for (unsigned int w = 0; w < whole; ++w) set += __builtin_popcount(map[w]);
        if (b.bitsPerBitmap % 32)
            set += __builtin_popcount(map[whole] & ((1u << (b.bitsPerBitmap % 32)) - 1));
        if (set != lenPosts[L])
            fail("the bitmap of list " + std::to_string(L) + " holds " + std::to_string(set) +
                 " documents for a length of " + std::to_string(lenPosts[L]));
    }
    ::close(fd);
}
