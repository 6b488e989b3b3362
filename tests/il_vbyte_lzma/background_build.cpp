#include "tests/il_vbyte_lzma/background_build.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "il/interface.h"

namespace {

void redirect(int fd, const std::string& path) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, fd);
    close(file);
}

[[noreturn]] void build_and_save(const std::string& base, const Collection& c,
                                 std::string params) {
    // Straight to files, so the texts survive a build that ends the process.
    redirect(STDOUT_FILENO, base + ".out");
    redirect(STDERR_FILENO, base + ".err");
    unsigned int words;
    unsigned int* source = c.source(&words);
    void* index = nullptr;
    const int code = build_il(source, words, params.data(), &index);
    if (code == 0) {
        save_il(index, const_cast<char*>(base.c_str()));
        free_il(index);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::ofstream(base + ".code") << code;
    _exit(0);
}

}  // namespace

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

BackgroundBuild::BackgroundBuild(std::string base, const Collection& c, std::string params)
    : base_(std::move(base)) {
    unlink((base_ + ".code").c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    pid_ = fork();
    if (pid_ == 0) build_and_save(base_, c, std::move(params));
}

BuildOutcome BackgroundBuild::finish() {
    // Another build's father may have reaped this child already (it waits
    // for any child); the code file tells whether the build got through.
    while (pid_ > 0 && waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    BuildOutcome outcome;
    std::ifstream code(base_ + ".code");
    if (!(code >> outcome.code)) outcome.code = -1;
    outcome.out = read_text(base_ + ".out");
    outcome.err = read_text(base_ + ".err");
    return outcome;
}
