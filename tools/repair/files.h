// Whole-file reads of 32-bit integer arrays and output files that only get
// their final name once they are complete.
#ifndef TOOLS_REPAIR_FILES_H
#define TOOLS_REPAIR_FILES_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace repair {

// Reads a whole file of 32-bit values.  Throws a ToolError naming the file
// when it is missing, unreadable, or not a whole number of values.
std::vector<uint32_t> readWords(const std::string& path);
std::vector<int32_t> readInts(const std::string& path);
// As readInts, ignoring trailing bytes that make no whole value.
std::vector<int32_t> readIntsAllowingTail(const std::string& path);

// Reads exactly `count` values of `bytes` each, or throws naming the file
// (`what` says which part was short).
void readExact(FILE* in, void* data, std::size_t bytes, std::size_t count,
               const std::string& path, const char* what);

// Opens a file for reading, or throws naming it.
FILE* openForReading(const std::string& path);

// An output file written under "<name>.partial" and renamed to its name by
// commit(); destroyed uncommitted, it removes the partial file, so a failed
// run never leaves a file that looks complete.
class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data, std::size_t bytes);
    template <class T>
    void put(const T& value) { write(&value, sizeof value); }
    template <class T>
    void putAll(const std::vector<T>& values) { write(values.data(), values.size() * sizeof(T)); }
    void commit();
    // The open stream, for writers that take a FILE*.
    FILE* stream() { return file_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string partial_;
    FILE* file_;
    bool committed_ = false;
};

// Removes a file if it exists (no error when it does not).
void removeFile(const std::string& path);

}  // namespace repair

#endif
