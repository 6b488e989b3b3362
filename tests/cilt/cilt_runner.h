// Runs cilt as a child process and collects what it printed.
#ifndef TESTS_CILT_CILT_RUNNER_H
#define TESTS_CILT_CILT_RUNNER_H

#include <string>
#include <vector>

struct CiltRun {
    int status = -1;      // exit status; -1 when killed by a signal
    std::string out, err; // standard output and standard error
};

// Runs CILT_PROGRAM with `args` in folder `dir`.
CiltRun run_cilt(const std::vector<std::string>& args, const std::string& dir);

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);
std::vector<unsigned> read_words(const std::string& path);
void write_words(const std::string& path, const std::vector<unsigned>& words);

#endif
