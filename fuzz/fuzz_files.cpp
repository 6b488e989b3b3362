/*
 * Gives the fuzz targets a per-process scratch folder, made on first use and removed at exit.
 * Bytes move between memory and files in that folder through write_file, read_file and put_file,
 * while split_files and join_files cut one input into several files and rebuild it. silence and
 * QuietStreams send descriptors 1 and 2 to /dev/null.
 */
#include "fuzz/fuzz_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

const std::string& scratch() {
    // Every execution writes and reads a file: a memory file system keeps
    // that at microseconds where a disk may take milliseconds.
    // Never destroyed: the exit handler below still needs it.
    static const std::string& folder = *new std::string([] {
        // scripts/fuzz.sh names a parent folder it removes afterwards:
        // libFuzzer does not always end through the exit handlers.
        const char* parent = std::getenv("CILT_FUZZ_SCRATCH");
        // mkdtemp rewrites the trailing XXXXXX in place, which is why each template is a writable
        // buffer.
        std::string inside = std::string(parent ? parent : "") + "/cilt_fuzz_XXXXXX";
        char inMemory[] = "/dev/shm/cilt_fuzz_XXXXXX";
        char onDisk[] = "/tmp/cilt_fuzz_XXXXXX";
        // Tries the folder named by the environment first, then /dev/shm, then /tmp, and aborts if
        // none can be made.
        const char* name = parent ? mkdtemp(&inside[0]) : nullptr;
        if (!name) name = mkdtemp(inMemory);
        if (!name) name = mkdtemp(onDisk);
        if (!name) std::abort();
        // Registered once, inside the initializer; when it runs at exit, scratch() returns the
        // folder already built.
        std::atexit([] { std::filesystem::remove_all(scratch()); });
        return std::string(name) + "/";
    }());
    return folder;
}

std::string write_file(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = scratch() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    // With size 0 nothing is written, leaving an empty file.
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

std::vector<std::string> split_files(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::string> files(count);
    size_t at = 0;
    for (size_t k = 0; k < count; ++k) {
        // The last file takes whatever remains after the earlier ones.
        size_t length = size - at;
        if (k + 1 < count) {
            // With fewer than 4 bytes left for a length, this file and all later ones stay empty.
            if (size - at < 4) return files;
            // The length is little-endian; bytes 05 00 00 00 followed by "hello" give a first file
            // of "hello".
            length = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                     uint32_t(data[at + 3]) << 24;
            at += 4;
            // A length running past the input is cut to the bytes that remain.
            if (length > size - at) length = size - at;
        }
        files[k].assign(reinterpret_cast<const char*>(data) + at, length);
        at += length;
    }
    return files;
}

std::string join_files(const std::vector<std::string>& files) {
    std::string input;
    for (size_t k = 0; k < files.size(); ++k) {
        if (k + 1 < files.size())
            for (int b = 0; b < 4; ++b) input.push_back(static_cast<char>(files[k].size() >> (8 * b)));
        input += files[k];
    }
    return input;
}

std::string read_file(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
        std::fclose(f);
    }
    return bytes;
}

bool put_file(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is checked too, because a buffered write may only fail when it is flushed on close.
    return std::fclose(f) == 0 && written;
}

void silence() {
    // dup2 points descriptors 1 and 2 at /dev/null, and the extra descriptor is then closed.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    close(null);
}

// Duplicates of the original descriptors are kept before silencing so the destructor can restore
// them.
QuietStreams::QuietStreams() : out_(dup(1)), err_(dup(2)) { silence(); }

// Flushing first sends any output buffered while silenced to /dev/null, not to the restored
// streams.
QuietStreams::~QuietStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out_, 1);
    dup2(err_, 2);
    close(out_);
    close(err_);
}

int seeds_status(const char* program, int failures) {
    if (failures) std::fprintf(stderr, "%s: %d seeds could not be written\n", program, failures);
    return failures ? 1 : 0;
}

}  // namespace fuzz
