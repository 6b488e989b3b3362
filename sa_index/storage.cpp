// The ".sa" file: n, then the n suffix-array entries, 8 little-endian bytes
// each.  The text is not in it: it is read from the file named by the base
// name itself, so an index is saved next to its text.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "sa_index/SAu.h"
#include "sa_index/blocks.h"

using sa_index_detail::allocate;
using sa_index_detail::Block;
using sa_index_detail::File;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "index files are written in native (little-endian) order");

namespace {

std::string index_file(const char* name) { return std::string(name) + ".sa"; }

// Every value below n exactly once.
bool is_permutation(const unsigned long* values, unsigned long n) {
    std::vector<bool> seen(n);
    for (unsigned long j = 0; j < n; ++j) {
        if (values[j] >= n || seen[values[j]]) return false;
        seen[values[j]] = true;
    }
    return true;
}

bool file_size(std::FILE* file, unsigned long* size) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || info.st_size < 0) return false;
    *size = static_cast<unsigned long>(info.st_size);
    return true;
}

// Reads name + ".sa" into *n and a new *sa: exactly n entries, whatever
// follows them.  n is checked against the file's length before anything is
// allocated by it, and the entries must form a permutation of 0 .. n - 1, so
// that a damaged file can neither ask for absurd memory nor send a query
// outside the text.
int read_suffix_array(const char* name, unsigned long* n, Block<unsigned long>* sa) {
    File file(std::fopen(index_file(name).c_str(), "r"));
    if (!file) return 23;
    unsigned long length = 0;
    unsigned long bytes = 0;
    if (std::fread(&length, sizeof length, 1, file.get()) != 1) return 25;
    if (!file_size(file.get(), &bytes) || bytes < sizeof length ||
        (bytes - sizeof length) / sizeof length < length)
        return 25;
    Block<unsigned long> entries(allocate<unsigned long>(length));
    if (!entries) return 1;
    if (std::fread(entries.get(), sizeof length, length, file.get()) != length) return 25;
    if (!is_permutation(entries.get(), length)) return 25;
    if (std::fclose(file.release()) != 0) return 26;
    *n = length;
    *sa = std::move(entries);
    return 0;
}

// Reads the first n bytes of the text file `name` into a new *text.  A
// longer file is taken as it is (its tail is never looked at); a shorter one
// cannot be the text the index was built on.
int read_text(const char* name, unsigned long n, Block<unsigned char>* text) {
    File file(std::fopen(name, "r"));
    if (!file) return 24;
    unsigned long bytes = 0;
    if (!file_size(file.get(), &bytes)) return 24;
    if (bytes < n) return 27;
    Block<unsigned char> contents(allocate<unsigned char>(n));
    if (!contents) return 1;
    if (std::fread(contents.get(), 1, n, file.get()) != n) return 27;
    if (std::fclose(file.release()) != 0) return 28;
    *text = std::move(contents);
    return 0;
}

}  // namespace

extern "C" {

int save_index(void* index, const char* name) {
    const auto* record = static_cast<const sa_index_t*>(index);
    const std::string path = index_file(name);
    File file(std::fopen(path.c_str(), "w"));
    if (!file) return 20;
    int code = 0;
    if (std::fwrite(&record->n, sizeof record->n, 1, file.get()) != 1 ||
        std::fwrite(record->sa, sizeof *record->sa, record->n, file.get()) != record->n)
        code = 21;
    if (std::fclose(file.release()) != 0 && code == 0) code = 22;
    // A cut-short file must not stay behind looking like a saved index.
    if (code != 0) std::remove(path.c_str());
    return code;
}

int load_index(const char* name, void** index) {
    unsigned long n = 0;
    Block<unsigned long> sa;
    int code = read_suffix_array(name, &n, &sa);
    if (code != 0) return code;
    Block<sa_index_t> record(allocate<sa_index_t>(1));
    if (!record) return 1;
    Block<unsigned char> text;
    code = read_text(name, n, &text);
    if (code != 0) return code;

    record->sa = sa.release();
    record->text = text.release();
    record->n = n;
    record->ownText = 1;
    *index = record.release();
    return 0;
}

}  // extern "C"
