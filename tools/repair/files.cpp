/*
 * File helpers for the repair tools, raising a ToolError that names the path. readValues reads a
 * whole file of fixed-size values after checking its size against the value size. OutputFile
 * writes to PATH.partial and renames it onto PATH only in commit, and its destructor deletes the
 * partial file of any output that was not committed.
 */
#include "tools/repair/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "tools/repair/tool_main.h"

namespace repair {

namespace {

// With allowTail, leftover bytes are ignored: 10 bytes of int32 give 2 values. The file is closed
// on every path, including exceptions from resize and readExact.
template <class T>
std::vector<T> readValues(const std::string& path, bool allowTail) {
    FILE* in = openForReading(path);
    struct stat info;
    if (fstat(fileno(in), &info) != 0) {
        std::fclose(in);
        throw ToolError(format("cannot examine %s: %s", path.c_str(), std::strerror(errno)));
    }
    const auto size = static_cast<unsigned long long>(info.st_size);
    if (size % sizeof(T) != 0 && !allowTail) {
        std::fclose(in);
        throw ToolError(format("%s is malformed: its size, %llu bytes, is not a multiple of %zu",
                               path.c_str(), size, sizeof(T)));
    }
    std::vector<T> values;
    try {
        values.resize(size / sizeof(T));
        readExact(in, values.data(), sizeof(T), values.size(), path, "its values");
    } catch (...) {
        std::fclose(in);
        throw;
    }
    std::fclose(in);
    return values;
}

}  // namespace

FILE* openForReading(const std::string& path) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        throw ToolError(format("cannot open %s: %s", path.c_str(), std::strerror(errno)));
    return in;
}

void readExact(FILE* in, void* data, std::size_t bytes, std::size_t count, const std::string& path,
               const char* what) {
    // With a count of 0 nothing is read, so an empty file and the null data of an empty vector are
    // allowed.
    if (count != 0 && std::fread(data, bytes, count, in) != count)
        throw ToolError(format("%s is short: cannot read %s", path.c_str(), what));
}

std::vector<uint32_t> readWords(const std::string& path) { return readValues<uint32_t>(path, false); }
std::vector<int32_t> readInts(const std::string& path) { return readValues<int32_t>(path, false); }
std::vector<int32_t> readIntsAllowingTail(const std::string& path) {
    return readValues<int32_t>(path, true);
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)), partial_(path_ + ".partial") {
    file_ = std::fopen(partial_.c_str(), "wb");
    if (file_ == nullptr)
        throw ToolError(format("cannot create %s: %s", partial_.c_str(), std::strerror(errno)));
    static const std::size_t kBuffer = 1 << 20;
    // Full buffering with a 1 MiB buffer.
    std::setvbuf(file_, nullptr, _IOFBF, kBuffer);
}

OutputFile::~OutputFile() {
    // After commit the file is already closed and renamed, so the destructor does nothing.
    if (committed_) return;
    if (file_ != nullptr) std::fclose(file_);
    ::unlink(partial_.c_str());
}

void OutputFile::write(const void* data, std::size_t bytes) {
    if (bytes != 0 && std::fwrite(data, 1, bytes, file_) != bytes)
        throw ToolError(format("cannot write %s: %s", partial_.c_str(), std::strerror(errno)));
}

void OutputFile::commit() {
    FILE* file = file_;
    // file_ is cleared before fclose, so the destructor never closes it twice. If fclose or rename
    // throws, committed_ stays false and the destructor deletes the partial file.
    file_ = nullptr;
    if (std::fclose(file) != 0)
        throw ToolError(format("cannot write %s: %s", partial_.c_str(), std::strerror(errno)));
    if (std::rename(partial_.c_str(), path_.c_str()) != 0)
        throw ToolError(format("cannot rename %s to %s: %s", partial_.c_str(), path_.c_str(),
                               std::strerror(errno)));
    committed_ = true;
}

// Errors from unlink, such as a missing file, are ignored.
void removeFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace repair
