/*
 * run_cilt forks a child that changes into dir, sends standard output and standard error to
 * .cilt.out and .cilt.err there, and executes CILT_PROGRAM with args. The parent waits and reads
 * both files back into a CiltRun. The other helpers move whole files as raw bytes, or as arrays of
 * native 4-byte unsigned words for the binary lists files.
 */
#include "cilt_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<unsigned> read_words(const std::string& path) {
    const std::string bytes = read_text(path);
    std::vector<unsigned> words(bytes.size() / 4);
    // Trailing bytes past the last whole word are dropped, so a 5-byte file yields one word.
    std::copy(bytes.data(), bytes.data() + 4 * words.size(), reinterpret_cast<char*>(words.data()));
    return words;
}

void write_words(const std::string& path, const std::vector<unsigned>& words) {
    write_text(path, std::string(reinterpret_cast<const char*>(words.data()), 4 * words.size()));
}

CiltRun run_cilt(const std::vector<std::string>& args, const std::string& dir) {
    const std::string out_file = dir + "/.cilt.out", err_file = dir + "/.cilt.err";
    const pid_t child = fork();
    if (child == 0) {
        // Statuses 126 and 127 report a failed chdir and a failed execv; _exit keeps the child
        // from running on into the test's code.
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(CILT_PROGRAM)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(CILT_PROGRAM, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    CiltRun run;
    // Only a normal exit gives a status; ending by a signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = read_text(out_file);
    run.err = read_text(err_file);
    return run;
}
