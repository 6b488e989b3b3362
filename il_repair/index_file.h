// Reading the index files with every size checked: a missing, short or
// inconsistent file ends the process with a message naming it and exit
// status 1, so no partly loaded index is ever handed out.
#ifndef IL_REPAIR_INDEX_FILE_H
#define IL_REPAIR_INDEX_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace repair_files {

// "RepairPost: cannot load <file>: <reason>" on stderr, then exit(1).
[[noreturn]] void fail(const std::string& file, const std::string& reason);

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
