// Running an encoder program over a block of bytes.
#ifndef SUPPORT_LZMA_EXTERNAL_ENCODER_H
#define SUPPORT_LZMA_EXTERNAL_ENCODER_H

#include <vector>

// Runs the program at `path` (no arguments, no shell) with the bytes on its
// standard input and appends what it writes on its standard output to
// `output`.  True when it started and ended with status 0.
bool run_external_encoder(const char* path, const unsigned char* bytes, unsigned int length,
                          std::vector<unsigned char>& output);

#endif
