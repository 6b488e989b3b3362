// What the fuzz targets share: a private scratch folder for the files the
// loaders read, quiet standard streams, and the size cap on lists.
#ifndef FUZZ_FUZZ_FILES_H
#define FUZZ_FUZZ_FILES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// A folder of this process's own (made once), with a trailing slash.
const std::string& scratch();

// Writes `size` bytes to scratch() + name and returns the full path.
std::string write_file(const std::string& name, const uint8_t* data, size_t size);

// Several files in one input: each file but the last is preceded by its
// length, 4 bytes little-endian, and the last takes what is left.  A length
// past the end of the input takes the rest; files after the end are empty.
std::vector<std::string> split_files(const uint8_t* data, size_t size, size_t count);
// The input that split_files cuts into `files` (for the seed writers).
std::string join_files(const std::vector<std::string>& files);

// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::string& path);
// Writes `bytes` to `path`; false on any failure.
bool put_file(const std::string& path, const std::string& bytes);

// Sends stdout and stderr to /dev/null: the libraries trace every build.
// (The fuzz targets are run with -close_fd_mask=3 instead, which keeps
// libFuzzer's own reports.)
void silence();

// Silences stdout and stderr for its lifetime and then gives them back, so
// that a seed writer can still report after the libraries' traces.
class QuietStreams {
public:
    QuietStreams();
    ~QuietStreams();
    QuietStreams(const QuietStreams&) = delete;
    QuietStreams& operator=(const QuietStreams&) = delete;

private:
    int out_, err_;
};

// A seed writer's exit status: 0, or 1 after a line on stderr saying how
// many seeds could not be written.
int seeds_status(const char* program, int failures);

// Lists longer than this are not extracted: a loaded index may rightly hold
// a list of billions of ids in a few bytes (a run, a repetitive LZMA form),
// and decoding it would measure the machine's memory, not the code's safety.
constexpr unsigned int kMaxExtractedIds = 1u << 22;

}  // namespace fuzz

#endif
