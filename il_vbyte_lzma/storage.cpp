// save_il, load_il and free_il: the index file and the ".bcs" file.
//
// Index file (base + ".il.vbyte.lzma"), unsigned 32-bit little-endian
// fields, no header: nlists, lenList[n], sizeUncompressed, bcsSize,
// bcpos[n + 1], the bcsSize bytes of bcs, usesLzma[ceil(n / 32)].  The file
// base + ".bcs" holds bcs alone and is not read back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "il_vbyte_lzma/index_record.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the index files hold the host's integers as they are in memory");

namespace {

constexpr int kWriteError = 21;
constexpr int kReadError = 25;
// More lists would overflow the 32-bit sizes of lenList and bcpos.
constexpr unsigned int kMaxLists = (1u << 30) - 2;
// A longer list would not fit the block of 32-bit size that extraction
// allocates for its ids.
constexpr unsigned int kMaxListLength = 0xFFFFFFFFu / 4;

bool write_all(int fd, const void* data, unsigned long bytes) {
    auto* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t done = write(fd, p, bytes);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        p += done;
        bytes -= static_cast<unsigned long>(done);
    }
    return true;
}

bool read_all(int fd, void* data, unsigned long bytes) {
    auto* p = static_cast<char*>(data);
    while (bytes > 0) {
        const ssize_t done = read(fd, p, bytes);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        p += done;
        bytes -= static_cast<unsigned long>(done);
    }
    return true;
}

// An index file that cannot be created or opened ends the process.
[[noreturn]] void cannot_open(const std::string& path) {
    std::printf("Cannot open file %s\n", path.c_str());
    std::fflush(stdout);
    std::exit(1);
}

// Creates the file afresh.
int create_or_die(const std::string& path) {
    unlink(path.c_str());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0770);
    if (fd < 0) cannot_open(path);
    return fd;
}

bool write_index_file(int fd, const t_il* il) {
    const unsigned int n = il->nlists;
    return write_all(fd, &il->nlists, 4) && write_all(fd, il->lenList, 4ul * n) &&
           write_all(fd, &il->sizeUncompressed, 4) && write_all(fd, &il->bcsSize, 4) &&
           write_all(fd, il->bcpos, 4ul * (n + 1ul)) && write_all(fd, il->bcs, il->bcsSize) &&
           (!il->usesLzma || write_all(fd, il->usesLzma, 4ul * lzma_words(n)));
}

unsigned long long file_bytes_for(unsigned long long n, unsigned long long bcsSize) {
    return 16 + 8 * n + bcsSize + 4 * ((n + 31) / 32);
}

// Every number ends with a byte below 128, so a list of len numbers has
// exactly len such bytes and ends on one.
bool plain_list_is_whole(const unsigned char* p, unsigned int bytes, unsigned int len) {
    unsigned int numbers = 0;
    for (unsigned int k = 0; k < bytes; ++k) numbers += p[k] < 128;
    return numbers == len && (bytes == 0 || p[bytes - 1] < 128);
}

// An LZMA form must be readable and announce byte codes that can hold
// exactly len numbers (between len and 5 len bytes).
bool lzma_list_is_plausible(t_lzma* lzma, const unsigned char* p, unsigned int bytes,
                            unsigned int len) {
    if (readBuffLzmaStruct(p, bytes, lzma) != 0) return false;
    const unsigned long long codes = decodedLengthLzmaStruct(lzma);
    return codes >= len && codes <= 5ull * len;
}

// The loaded arrays must describe lists that can be read without leaving
// their byte ranges and that give their stated lengths.
bool consistent(t_il* il) {
    const unsigned int n = il->nlists;
    if (il->bcpos[0] != 0 || il->bcpos[n] != il->bcsSize) return false;
    unsigned int expected = 8 * n;
    for (unsigned int i = 0; i < n; ++i) {
        expected += 4 * il->lenList[i];
        if (il->bcpos[i + 1] < il->bcpos[i] || il->lenList[i] > kMaxListLength) return false;
    }
    if (expected != il->sizeUncompressed) return false;
    for (unsigned int i = 0; i < n; ++i) {
        const unsigned char* stored = il->bcs + il->bcpos[i];
        const unsigned int bytes = il->bcpos[i + 1] - il->bcpos[i];
        const unsigned int len = il->lenList[i];
        const bool ok = uses_lzma(il, i) ? lzma_list_is_plausible(il->lzma, stored, bytes, len)
                                         : plain_list_is_whole(stored, bytes, len);
        if (!ok) return false;
    }
    return true;
}

int read_index_file(int fd, unsigned long long fileBytes, t_il* il) {
    if (!read_all(fd, &il->nlists, 4)) return kReadError;
    const unsigned int n = il->nlists;
    // Sizes are checked against the file before anything is allocated.
    if (n > kMaxLists || file_bytes_for(n, 0) > fileBytes) return kReadError;
    il->lenList = static_cast<unsigned int*>(Malloc(4 * n));
    if (!read_all(fd, il->lenList, 4ul * n) || !read_all(fd, &il->sizeUncompressed, 4) ||
        !read_all(fd, &il->bcsSize, 4))
        return kReadError;
    if (file_bytes_for(n, il->bcsSize) != fileBytes) return kReadError;
    il->bcpos = static_cast<unsigned int*>(Malloc(4 * (n + 1)));
    il->bcs = static_cast<unsigned char*>(Malloc(il->bcsSize));
    const unsigned int words = lzma_words(n);
    il->usesLzma = static_cast<unsigned int*>(Malloc(4 * words));
    if (!read_all(fd, il->bcpos, 4ul * (n + 1ul)) || !read_all(fd, il->bcs, il->bcsSize) ||
        !read_all(fd, il->usesLzma, 4ul * words))
        return kReadError;
    // Bits past the last list mean nothing.
    if (n % 32) il->usesLzma[words - 1] &= (1u << (n % 32)) - 1;
    initLzmaStruct(&il->lzma);
    return consistent(il) ? 0 : kReadError;
}

}  // namespace

extern "C" {

int save_il(void* index, char* filebase) {
    const t_il* il = as_index(index);
    std::fprintf(stderr, "\nSaving structures to disk: %s.*\n", filebase);
    const std::string path = std::string(filebase) + ".il.vbyte.lzma";
    std::fprintf(stderr, "\tSaving Vector with lens for the list of each id: %s\n", path.c_str());
    const std::string bcsPath = std::string(filebase) + ".bcs";
    int fd = create_or_die(path);
    bool ok = write_index_file(fd, il);
    ok = close(fd) == 0 && ok;
    if (ok) {
        fd = create_or_die(bcsPath);
        ok = write_all(fd, il->bcs, il->bcsSize);
        ok = close(fd) == 0 && ok;
    }
    if (ok) return 0;
    // A cut-short file must not stay behind looking like a saved index.
    unlink(path.c_str());
    unlink(bcsPath.c_str());
    return kWriteError;
}

int load_il(char* filebase, void** index) {
    const std::string path = std::string(filebase) + ".il.vbyte.lzma";
    std::fprintf(stderr, "\tLoading posting lists: %s\n", path.c_str());
    *index = nullptr;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) cannot_open(path);
    struct stat info;
    t_il* il = new_index();
    const int code = fstat(fd, &info) != 0 ? kReadError
                                            : read_index_file(fd, info.st_size, il);
    close(fd);
    if (code != 0) {
        free_il(il);
        return code;
    }
    *index = il;
    return 0;
}

int free_il(void* index) {
    t_il* il = as_index(index);
    if (!il) return 0;
    Free(il->lenList);
    Free(il->bcpos);
    Free(il->bcs);
    Free(il->usesLzma);
    Free(il->fsCodes);
    Free(il->uncList);
    if (il->lzma) freeLzmaStruct(il->lzma);
    Free(il);
    return 0;
}

}  // extern "C"
