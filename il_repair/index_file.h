// Reading the index files with every size checked: a missing, short or
// inconsistent file throws a LoadFailure naming it, which the loader turns
// into its message and exit status 1 (or hands to a caller of
// RepairPost::tryLoad), so no partly loaded index is ever handed out.
#ifndef IL_REPAIR_INDEX_FILE_H
#define IL_REPAIR_INDEX_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace repair_files {

// Why a load stopped: the message and the stream it is printed on.
struct LoadFailure {
    std::string message;
    bool onStdout;
};

// Throws the LoadFailure "\n RepairPost: cannot load <file>: <reason>\n"
// (standard error).
[[noreturn]] void fail(const std::string& file, const std::string& reason);
// Throws a LoadFailure printed verbatim on standard output (the messages of
// a missing pointers or bitmap-postings file).
[[noreturn]] void failOnStdout(const std::string& message);
// Prints the failure on its stream and ends the process with status 1.
[[noreturn]] void exitWith(const LoadFailure& failure);

// A file opened for reading whose size is known, so that every field read
// can be checked against what is left.
class IndexFile {
public:
    // Fails when the file cannot be opened.
    explicit IndexFile(const std::string& name);
    ~IndexFile();
    IndexFile(const IndexFile&) = delete;
    IndexFile& operator=(const IndexFile&) = delete;

    const std::string& name() const { return name_; }
    FILE* stream() { return stream_; }
    uint64_t remaining();

    uint32_t u32(const char* field);
    uint64_t u64(const char* field);
    // Reads `count` values into `out`; fails when the file holds fewer.
    void u32s(uint32_t* out, uint64_t count, const char* field);
    void u64s(uint64_t* out, uint64_t count, const char* field);
    // Fails when bytes are left after the last field.
    void expectEnd();
    // Fails unless `bytes` more bytes are there; called before a count read
    // from the file sizes an allocation.
    void require(uint64_t bytes, const char* field);

    [[noreturn]] void fail(const std::string& reason) const { repair_files::fail(name_, reason); }

private:
    std::string name_;
    FILE* stream_;
    uint64_t size_;
};

}  // namespace repair_files

#endif
