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
        std::string inside = std::string(parent ? parent : "") + "/cilt_fuzz_XXXXXX";
        char inMemory[] = "/dev/shm/cilt_fuzz_XXXXXX";
        char onDisk[] = "/tmp/cilt_fuzz_XXXXXX";
        const char* name = parent ? mkdtemp(&inside[0]) : nullptr;
        if (!name) name = mkdtemp(inMemory);
        if (!name) name = mkdtemp(onDisk);
        if (!name) std::abort();
        std::atexit([] { std::filesystem::remove_all(scratch()); });
        return std::string(name) + "/";
    }());
    return folder;
}

std::string write_file(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = scratch() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

void silence() {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    close(null);
}

}  // namespace fuzz
