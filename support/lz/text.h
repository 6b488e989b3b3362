// Whole-file texts for the LZ parsers.  Buffers are malloc'ed and handed to
// the caller, who releases them with free().
#ifndef SUPPORT_LZ_TEXT_H
#define SUPPORT_LZ_TEXT_H

// Reads the whole file.  Returns its bytes and stores their number in n, or
// returns null (n = 0) when the file cannot be opened or read completely, or
// is longer than 2^31 - 1 bytes (the suffix sorter's limit).  An empty file
// gives a valid one-byte buffer and n = 0.
unsigned char* readText(const char* fileName, unsigned int* n);

// R[j] = text[n - 2 - j] for j < n - 1 and R[n - 1] = text[n - 1]: the text
// reversed without moving its terminator.  Null when n = 0 or out of memory.
unsigned char* reverseText(const unsigned char* text, unsigned int n);

// Writes the n bytes to the file; false when it cannot be written whole,
// and then no file is left under the name.
bool saveText(const unsigned char* bytes, unsigned int n, const char* fileName);

#endif
