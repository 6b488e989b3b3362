// One LZ parse (or the suffix array alone) in a fresh process, so that its
// peak resident memory is its own.  A program using this calls
// parseChildMain first thing in main(); spawnParse starts the program
// again as the child.
#ifndef BENCH_LZ_PARSE_CHILD_H
#define BENCH_LZ_PARSE_CHILD_H

#include <string>

struct ParseResult {
    double build = 0, parse = 0;  // seconds: the parser's constructor, parse()
    long phrases = 0, totalBits = 0;
    long peakBytes = 0;
    double cpu = 0;  // CPU seconds of the whole child: reading, building, parsing
};

// Runs kind ("LZ77_2", "LZend", "LZEnd2", or "divsufsort" for the suffix
// array alone, reported as build time) on the text file.  Throws on failure.
ParseResult spawnParse(const std::string& kind, const std::string& textFile);

// When argv asks for a child, does its work and returns its exit status;
// otherwise returns -1 and the program goes on.
int parseChildMain(int argc, char** argv);

#endif
