/*
 * Points the stdout and stderr descriptors at temporary files while body runs. It then restores
 * them in reverse order and returns what each file received.
 */
#include "tests/support/capture_output.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace {

class Redirect {
public:
    Redirect(FILE* stream, int fd) : stream_(stream), fd_(fd) {
        // Flushing first sends text already buffered to the old target. finish flushes again so
        // body's buffered output lands in the file before the descriptor is restored.
        std::fflush(stream_);
        file_ = std::tmpfile();
        if (!file_) throw std::runtime_error("tmpfile failed");
        saved_ = dup(fd_);
        dup2(fileno(file_), fd_);
    }
    std::string finish() {
        std::fflush(stream_);
        dup2(saved_, fd_);
        close(saved_);
        std::string text;
        std::rewind(file_);
        char chunk[4096];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file_)) > 0) text.append(chunk, got);
        std::fclose(file_);
        return text;
    }

private:
    FILE* stream_;
    int fd_;
    FILE* file_;
    int saved_;
};

}  // namespace

CapturedOutput capture_output(const std::function<void()>& body) {
    Redirect out(stdout, STDOUT_FILENO);
    Redirect err(stderr, STDERR_FILENO);
    body();
    CapturedOutput captured;
    captured.err = err.finish();
    captured.out = out.finish();
    return captured;
}
