/*
 * Writes the bytes to an anonymous temporary file, starts the program with it as standard input
 * and a second temporary file as standard output, waits for it, then reads the second file from
 * its start. The child shares both files' offsets, so the input is rewound before the spawn and
 * the output after the wait.
 */
#include "support/lzma/external_encoder.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

extern char** environ;

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool wait_for_success(pid_t pid) {
    int status;
    // waitpid is retried when a signal interrupts it; any other failure counts as failure.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    // A program killed by a signal or exiting with a non-zero status fails the call.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool spawn_with(const char* path, int input, int output, pid_t* pid) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // The redirections apply only in the child; the parent's descriptors stay as they are.
    bool ok = posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO) == 0 &&
              posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO) == 0;
    char* argv[] = {const_cast<char*>(path), nullptr};
    ok = ok && posix_spawn(pid, path, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

}  // namespace

bool run_external_encoder(const char* path, const unsigned char* bytes, unsigned int length,
                          std::vector<unsigned char>& output) {
    // Anonymous temporary files rather than pipes: the program may read all
    // its input before writing anything, and files cannot deadlock.
    File in(std::tmpfile()), out(std::tmpfile());
    if (!in || !out) return false;
    // The flush puts the bytes held in stdio's buffer into the file, where the child reads them
    // through the descriptor.
    if (std::fwrite(bytes, 1, length, in.get()) != length || std::fflush(in.get()) != 0)
        return false;
    if (lseek(fileno(in.get()), 0, SEEK_SET) != 0) return false;

    // Output buffered so far comes out before anything the program writes on the standard error it
    // shares.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid;
    if (!spawn_with(path, fileno(in.get()), fileno(out.get()), &pid)) return false;
    if (!wait_for_success(pid)) return false;

    if (lseek(fileno(out.get()), 0, SEEK_SET) != 0) return false;
    unsigned char chunk[1 << 14];
    ssize_t got;
    while ((got = read(fileno(out.get()), chunk, sizeof chunk)) > 0)
        output.insert(output.end(), chunk, chunk + got);
    // A read error returns false, though the bytes read before it have already been appended.
    return got == 0;
}
