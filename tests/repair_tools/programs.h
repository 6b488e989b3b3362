// Running the Re-Pair programs of build/bin as subprocesses, and the small
// file helpers their tests share.
#ifndef TESTS_REPAIR_TOOLS_PROGRAMS_H
#define TESTS_REPAIR_TOOLS_PROGRAMS_H

#include <cstdint>
#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs build/bin/<program> with `args`.  A non-zero memoryLimit caps the
// child's address space (bytes); a non-zero fileSizeLimit the size of every
// file it writes (a full disk: writes past it fail, SIGXFSZ is ignored).
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      unsigned long memoryLimit = 0, unsigned long fileSizeLimit = 0);

std::string toolPath(const std::string& program);

template <class T>
void writeValues(const std::string& path, const std::vector<T>& values);
template <class T>
std::vector<T> readValues(const std::string& path);

void writeBytes(const std::string& path, const std::string& bytes);
std::string readBytes(const std::string& path);
bool fileExists(const std::string& path);

#endif
