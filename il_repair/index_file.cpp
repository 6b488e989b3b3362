/*
 * Reads index files through checks: an IndexFile opens its file read-only and takes its size from
 * fstat, and every fixed-width read first compares the bytes it needs with what lies between the
 * stream position and that size. An open error, a non-regular file, a shortfall or bytes left over
 * throws a LoadFailure carrying the file name and the reason. exitWith is where such a failure is
 * printed and the process ends. u32 and u64 call the array readers with a count of one, so single
 * values and arrays pass the same checks.
 */
#include "il_repair/index_file.h"

#include <sys/stat.h>

#include <cstdlib>

namespace repair_files {

// onStdout is false, so exitWith prints this message on standard error, framed by newlines.
void fail(const std::string& file, const std::string& reason) {
    throw LoadFailure{"\n RepairPost: cannot load " + file + ": " + reason + "\n", false};
}

void failOnStdout(const std::string& message) { throw LoadFailure{message, true}; }

// Standard output is flushed first, so output already written there comes out before the failure
// message on either stream.
void exitWith(const LoadFailure& failure) {
    std::fflush(stdout);
    std::fputs(failure.message.c_str(), failure.onStdout ? stdout : stderr);
    std::fflush(failure.onStdout ? stdout : stderr);
    std::exit(1);
}

IndexFile::IndexFile(const std::string& name) : name_(name), stream_(nullptr), size_(0) {
    stream_ = std::fopen(name.c_str(), "rb");
    if (stream_ == nullptr) fail("the file cannot be opened");
    struct stat info;
    // st_size is read only after S_ISREG holds, since other kinds of file have no useful size for
    // the checks.
    if (fstat(fileno(stream_), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(stream_);  // no destructor runs for a constructor that throws
        stream_ = nullptr;
        fail("not a regular file");
    }
    size_ = static_cast<uint64_t>(info.st_size);
}

IndexFile::~IndexFile() {
    if (stream_ != nullptr) std::fclose(stream_);
}

// A failed ftell, or a position past the recorded size, counts as nothing left, so require then
// fails instead of the subtraction wrapping.
uint64_t IndexFile::remaining() {
    const long at = std::ftell(stream_);
    return at < 0 || static_cast<uint64_t>(at) > size_ ? 0 : size_ - static_cast<uint64_t>(at);
}

void IndexFile::require(uint64_t bytes, const char* field) {
    if (remaining() < bytes) fail(std::string("the file ends inside ") + field);
}

uint32_t IndexFile::u32(const char* field) {
    uint32_t value = 0;
    u32s(&value, 1, field);
    return value;
}

uint64_t IndexFile::u64(const char* field) {
    uint64_t value = 0;
    u64s(&value, 1, field);
    return value;
}

void IndexFile::u32s(uint32_t* out, uint64_t count, const char* field) {
    // The size is checked first, so a damaged count never makes the read
    // wait for data that is not there.
    if (count > UINT64_MAX / 4) fail(std::string("impossible size of ") + field);
    require(count * 4, field);
    if (std::fread(out, 4, count, stream_) != count) fail(std::string("cannot read ") + field);
}

void IndexFile::u64s(uint64_t* out, uint64_t count, const char* field) {
    if (count > UINT64_MAX / 8) fail(std::string("impossible size of ") + field);
    require(count * 8, field);
    if (std::fread(out, 8, count, stream_) != count) fail(std::string("cannot read ") + field);
}

// Used after the last field of a file, so a file with extra bytes is rejected as well as a short
// one.
void IndexFile::expectEnd() {
    const uint64_t left = remaining();
    if (left != 0) fail(std::to_string(left) + " bytes follow the last field");
}

}  // namespace repair_files
