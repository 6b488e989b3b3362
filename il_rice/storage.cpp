// The ".il.rice" file: save_il, load_il, and free_il.
//
// Layout, little-endian, no padding (n lists, W gcs words):
//   maxPost u32, nlists u32, lenList u32[n], sizeUncompressed u64,
//   gcsBits u32, gcsSize u32, occs u32[n], b_golomb u8[n], gcs u32[W].
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "il_rice/il_rice.h"
#include "il_rice/rice_index.h"

namespace {

constexpr int kErrorWriting = 21;
constexpr int kErrorReading = 25;

std::string index_path(const char* filebase) { return std::string(filebase) + ".il.rice"; }

// Fixed part of the file before the gcs words, for n lists.
uint64_t bytes_before_gcs(uint64_t n) { return 24 + 9 * n; }

[[noreturn]] void cannot_open(const std::string& path) {
    std::printf("Cannot open file %s\n", path.c_str());
    std::fflush(stdout);
    std::exit(1);
}

bool write_all(int fd, const void* data, uint64_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t done = write(fd, p, bytes);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        p += done;
        bytes -= static_cast<uint64_t>(done);
    }
    return true;
}

bool read_all(int fd, void* data, uint64_t bytes) {
    char* p = static_cast<char*>(data);
    while (bytes > 0) {
        const ssize_t done = read(fd, p, bytes);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        p += done;
        bytes -= static_cast<uint64_t>(done);
    }
    return true;
}

bool write_fields(int fd, const RiceIndex* ix) {
    const uint64_t n = ix->nlists;
    return write_all(fd, &ix->maxPost, 4) && write_all(fd, &ix->nlists, 4) &&
           write_all(fd, ix->lenList, 4 * n) && write_all(fd, &ix->sizeUncompressed, 8) &&
           write_all(fd, &ix->gcsBits, 4) && write_all(fd, &ix->gcsSize, 4) &&
           write_all(fd, ix->occs, 4 * n) && write_all(fd, ix->b_golomb, n) &&
           write_all(fd, ix->gcs, 4ull * ix->gcsSize);
}

template <class T>
T* allocate(uint64_t count) {
    return static_cast<T*>(Malloc(sizeof(T) * count));
}

// What decoding relies on: parameters of at most 31, lists that start in
// order inside the gcs, lengths that fit the id range, the size the lengths
// give, and codes that deliver exactly those lengths.
bool consistent(const RiceIndex* ix) {
    uint32_t previous = 0;
    uint64_t ids = 0;
    for (uint32_t i = 0; i < ix->nlists; ++i) {
        if (ix->b_golomb[i] > 31 || ix->occs[i] < previous || ix->occs[i] > ix->gcsBits ||
            ix->lenList[i] > ix->maxPost)
            return false;
        previous = ix->occs[i];
        ids += ix->lenList[i];
    }
    if (ix->sizeUncompressed != 12ull * ix->nlists + 4 * ids) return false;
    for (uint32_t i = 0; i < ix->nlists; ++i)
        if (!rice_list_is_sound(ix, i)) return false;
    return true;
}

// Reads the fields into the empty handle `ix`, checking every count against
// the file's length before allocating by it.
bool read_fields(int fd, uint64_t file_bytes, RiceIndex* ix) {
    if (!read_all(fd, &ix->maxPost, 4) || !read_all(fd, &ix->nlists, 4)) return false;
    const uint64_t n = ix->nlists;
    if (file_bytes < bytes_before_gcs(n)) return false;
    ix->lenList = allocate<uint32_t>(n);
    if (!read_all(fd, ix->lenList, 4 * n) || !read_all(fd, &ix->sizeUncompressed, 8) ||
        !read_all(fd, &ix->gcsBits, 4) || !read_all(fd, &ix->gcsSize, 4))
        return false;
    if (ix->gcsSize != (static_cast<uint64_t>(ix->gcsBits) + 31) / 32 ||
        file_bytes != bytes_before_gcs(n) + 4ull * ix->gcsSize)
        return false;
    ix->occs = allocate<uint32_t>(n);
    ix->b_golomb = allocate<uint8_t>(n);
    ix->gcs = rice_allocate_gcs(ix->gcsSize);
    return read_all(fd, ix->occs, 4 * n) && read_all(fd, ix->b_golomb, n) &&
           read_all(fd, ix->gcs, 4ull * ix->gcsSize) && consistent(ix);
}

}  // namespace

extern "C" {

int save_il(void* index, char* filebase) {
    const auto* ix = static_cast<const RiceIndex*>(index);
    std::fprintf(stderr, "\nSaving structures to disk: %s.*\n", filebase);
    const std::string path = index_path(filebase);
    std::fprintf(stderr, "\tSaving Vector with lens for the list of each id: %s\n", path.c_str());
    unlink(path.c_str());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0770);
    if (fd < 0) cannot_open(path);
    const bool written = write_fields(fd, ix);
    if (close(fd) != 0 || !written) {
        // A truncated index must not stay behind looking like a saved one.
        unlink(path.c_str());
        return kErrorWriting;
    }
    return 0;
}

int load_il(char* filebase, void** index) {
    const std::string path = index_path(filebase);
    std::fprintf(stderr, "\tLoading posting lists: %s\n", path.c_str());
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) cannot_open(path);
    struct stat st;
    RiceIndex* ix = rice_new_index();
    const bool loaded =
        fstat(fd, &st) == 0 && read_fields(fd, static_cast<uint64_t>(st.st_size), ix);
    close(fd);
    if (!loaded) {
        rice_free_index(ix);
        *index = nullptr;
        return kErrorReading;
    }
    *index = ix;
    return 0;
}

int free_il(void* index) {
    rice_free_index(static_cast<RiceIndex*>(index));
    return 0;
}

}  // extern "C"
