// Fatal conditions of the LZ parsers: a message on stderr and exit status 1.
#ifndef LZ_FATAL_H
#define LZ_FATAL_H

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void lzFatal(const char* format, const char* argument) {
    std::fprintf(stderr, format, argument);
    std::exit(1);
}

// Passes an array from the support component through, ending the process
// when it could not be built.
template <typename T>
T* orDie(T* array, const char* what) {
    if (!array) lzFatal("Error: out of memory while building the %s\n", what);
    return array;
}

#endif
