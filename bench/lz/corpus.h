// Benchmark texts of a chosen size, built from files of this machine.
#ifndef BENCH_LZ_CORPUS_H
#define BENCH_LZ_CORPUS_H

#include <string>

// Successive versions of one C++ source file (the largest standard library
// header found), each made from the previous one by a few random line edits,
// concatenated until `bytes`.
std::string sourceVersions(size_t bytes);

// Plain English text files of the documentation tree, concatenated in path
// order until `bytes` (cycling through them again if they are fewer).
std::string documentationText(size_t bytes);

// Removes the byte 0 and appends it as the text's unique terminator.
std::string withTerminator(std::string text);

#endif
